ps_1_1
.creator "qm-shaderpack"
; The vertex colour alone.
mov r0, v0
