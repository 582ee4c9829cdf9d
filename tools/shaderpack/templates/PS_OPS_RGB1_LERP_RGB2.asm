ps_1_1
.creator "qm-shaderpack"
; The first and second layers blended by the vertex alpha.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
tex t0
tex t1
lrp r0, v0.w, t0, t1
