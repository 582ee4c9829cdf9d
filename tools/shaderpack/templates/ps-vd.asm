ps_2_0
.creator "qm-shaderpack"
; The interpolated vertex colour.
dcl v0
mov oC0, v0
