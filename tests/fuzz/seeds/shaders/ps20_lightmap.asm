ps_2_0
.constant vTint c0 float4
.constant sBase s0 sampler2D
.constant sLight s1 sampler2D
.constant sSky s2 samplerCUBE
dcl t0.xy
dcl t1.xy
dcl t2.xyz
dcl_2d s0
dcl_2d s1
dcl_cube s2
texld r0, t0, s0
texld r1, t1, s1
texldp r2, t2, s2
texkill r0
mul r0, r0, r1
cmp r0, -r1, c0, r0
dp2add r3.x, r1, r2, c0.x
rcp r3.y, -r1_abs.w
mad_pp r0, r2, r3.x, r0
mov oC0, r0
