ps_2_0
.creator "qm-shaderpack"
; Rain map over the scene: two ripple layers averaged.
.constant sDiffuseMap s0 sampler2D
.constant sNormalMap s1 sampler2D
.constant vColorMain c0 float4
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
add r0, r0, r1
mul r0, r0, c0
mov oC0, r0
