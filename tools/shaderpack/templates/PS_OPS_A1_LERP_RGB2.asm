ps_1_1
.creator "qm-shaderpack"
; The vertex colour and the second layer blended by the first layer's alpha.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
tex t0
tex t1
lrp r0, t0.w, v0, t1
