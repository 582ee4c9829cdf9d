ps_1_1
.creator "qm-shaderpack"
; The vertex colour with the first layer's alpha.
.constant sDiffuseMap s0 sampler2D
tex t0
mov r0.xyz, v0
+mul r0.w, t0.w, v0.w
