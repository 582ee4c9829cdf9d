vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
def c10, 1, 0.5, -2, 1e+10
m4x4 oPos, v0, c0
dp3 r0.x, v1, c4
max r0.x, r0.x, c10.y
mul oD0, r0.x, c5
mov a0.x, c6.x
mov oD1, c7[a0.x]
mad oFog, -r0.x, c2.y, c2.z
expp r1, c1.x
mov oT0.xy, v2
