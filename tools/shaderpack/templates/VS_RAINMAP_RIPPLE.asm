vs_2_0
.creator "qm-shaderpack"
; Rain streaks: each drop's quad stands along the camera's right and the world's up and falls
; to the ground during the frames before its splash.
.constant mWorldViewProjection c0 float4x4
.constant fTime c4 float
.constant vLightV1 c5 float4
.constant vLightV2 c6 float4
.constant vParticleAxis1 c7 float4
def c9, 1, 0, 2, 0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3
add r0.x, v1.x, c4.x
rcp r0.y, v3.y
mul r0.z, r0.x, r0.y
frc r0.z, r0.z
mul r0.x, r0.z, v3.y
add r0.x, r0.x, -c5.x
max r0.x, r0.x, c9.y
add r0.y, v3.y, -c5.x
add r0.y, r0.y, -r0.x
mul r0.y, r0.y, c5.z
mul r1.x, v2.x, c6.x
mad r1.y, v2.y, c6.y, r0.y
mad r2.xyz, c7.xyz, r1.x, v0.xyz
add r2.y, r2.y, r1.y
mov r2.w, c9.x
m4x4 oPos, r2, c0
mul oT0.x, v2.x, c9.z
add oT0.y, c9.x, -v2.y
