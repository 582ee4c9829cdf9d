ps_1_1
.creator "qm-shaderpack"
; The first layer plus the second's alpha, blended with the third by the vertex alpha.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
.constant sNormalMap s2 sampler2D
tex t0
tex t1
tex t2
add r1.xyz, t0, t1.w
+mov r1.w, t0.w
lrp r0, v0.w, r1, t2
