vs_2_0
.creator "qm-shaderpack"
; Rain splashes: each drop's quad faces the camera and plays its atlas frames, t = (phase +
; time) mod cycle length. Normal x: phase; texture 1: atlas u, cycle length; texture 0: corner.
.constant mWorldViewProjection c0 float4x4
.constant fTime c4 float
.constant vLightV1 c5 float4
.constant vLightV2 c6 float4
.constant vParticleAxis1 c7 float4
.constant vParticleAxis2 c8 float4
def c9, 1, 0, 0, 0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3
add r0.x, v1.x, c4.x
rcp r0.y, v3.y
mul r0.z, r0.x, r0.y
frc r0.z, r0.z
mul r0.x, r0.z, v3.y
min r0.x, r0.x, c5.x
frc r0.w, r0.x
add r0.x, r0.x, -r0.w
add r0.x, r0.x, v2.y
mul r0.x, r0.x, c5.y
min oT0.y, r0.x, c9.x
mov oT0.x, v3.x
mul r1.x, v2.x, c6.x
mul r1.y, v2.y, c6.y
mad r2.xyz, c7.xyz, r1.x, v0.xyz
mad r2.xyz, c8.xyz, r1.y, r2.xyz
mov r2.w, c9.x
m4x4 oPos, r2, c0
