ps_2_0
.creator "qm-shaderpack"
; The first layer's alpha tinted, covered by the tinted second layer as far as its alpha goes.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
.constant vColorMain c0 float4
.constant vColorGlobal c1 float4
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r0, r0.w, c0
mul r2, r1, c1
lrp r0, r1.w, r2, r0
mov oC0, r0
