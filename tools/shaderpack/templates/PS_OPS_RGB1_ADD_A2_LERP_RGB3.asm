ps_2_0
.creator "qm-shaderpack"
; Sky plus stars from the first sampler, covered by the tinted third layer as far as its alpha goes.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
.constant vColorMain c0 float4
.constant vColorGlobal c1 float4
.constant vColorEnvironment c2 float4
dcl t0.xy
dcl t1.xy
dcl t2.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s0
texld r2, t2, s1
mul r0, r0, c0
mad r0, r1.w, c1, r0
mul r3, r2, c2
lrp r0, r2.w, r3, r0
mov oC0, r0
