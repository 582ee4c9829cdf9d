ps_1_1
.creator "qm-shaderpack"
; The first layer's colour with the second layer's alpha added.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
tex t0
tex t1
mul r0.xyz, t0, v0
+add r0.w, t0.w, t1.w
