vs_2_0
.creator "qm-shaderpack"
; Scene depth for depth of field; skinned like the materials.
.constant mWorldViewProjection c0 float4x4
def c21, 3, 1, 0, 0.5
#if BONES > 0
.constant mBones c22 float4x3[{MAX_BONES}] row_major
#endif
dcl_position v0
#if BONES > 0
dcl_blendindices v4
dcl_blendweight v5
mul r1, v4, c21.x
mova a0.x, r1.x
m4x3 r3.xyz, v0, c22[a0.x]
mul r3.xyz, r3, v5.x
#endif
#if BONES > 1
mova a0.x, r1.y
m4x3 r2.xyz, v0, c22[a0.x]
mad r3.xyz, r2, v5.y, r3
#endif
#if BONES > 0
mov r3.w, c21.y
#else
mov r3, v0
#endif
m4x4 r0, r3, c0
mov oPos, r0
mov oT0, r0.zzzw
