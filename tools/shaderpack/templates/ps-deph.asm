ps_2_0
.creator "qm-shaderpack"
; Depth divided by w, written to every channel.
dcl t0
rcp r0.w, t0.w
mul r0, t0.z, r0.w
mov oC0, r0
