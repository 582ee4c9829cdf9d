vs_2_0
.creator "qm-shaderpack"
; Material shader of model elements. Inputs: v0 position, v1 normal, v2 texture coordinates,
; v3 tangent, v4 bone indices, v5 bone weights, v6 light map coordinates.
.constant mWorldViewProjection c0 float4x4
.constant mWorld c4 float4x4
.constant vObjectSpaceEyePos c12 float4
.constant vTT0 c14 float4
.constant vTT1 c15 float4
.constant vLinearFog c20 float4
def c21, 3, 1, 0, 0.5
#if ENVMAP == 1 || ENVMAP == 2
.constant mWorldView c8 float4x4
#endif
#if ENVMAP >= 3
.constant mEnvTransform c16 float4x4
#endif
#if LIGHT == 1
.constant vObjectSpaceLightPos c13 float4
#endif
#if LIGHT == 2
.constant vLightDirection c13 float4
#endif
#if LMASK == 1 || LMODE == 2
.constant mLightTransform c16 float4x4
#endif
#if BONES > 0
.constant mBones c22 float4x3[{MAX_BONES}] row_major
#endif
dcl_position v0
dcl_normal v1
dcl_texcoord v2
#if NORMALMAP == 1
dcl_tangent v3
#endif
#if BONES > 0
dcl_blendindices v4
dcl_blendweight v5
#endif
#if AMBIENT == 3
dcl_texcoord1 v6
#endif
; position, skinned by up to four bones of the palette
#if BONES > 0
mul r1, v4, c21.x
mova a0.x, r1.x
m4x3 r2.xyz, v0, c22[a0.x]
mul r3.xyz, r2, v5.x
#endif
#if BONES > 1
mova a0.x, r1.y
m4x3 r2.xyz, v0, c22[a0.x]
mad r3.xyz, r2, v5.y, r3
#endif
#if BONES > 2
mova a0.x, r1.z
m4x3 r2.xyz, v0, c22[a0.x]
mad r3.xyz, r2, v5.z, r3
#endif
#if BONES > 3
mova a0.x, r1.w
m4x3 r2.xyz, v0, c22[a0.x]
mad r3.xyz, r2, v5.w, r3
#endif
#if BONES > 0
mov r3.w, c21.y
#else
mov r3, v0
#endif
m4x4 oPos, r3, c0
mad oT0.xy, v2.xy, c14.xy, c14.zw
#if AMBIENT == 3
mad oT1.xy, v6.xy, c15.xy, c15.zw
#endif
#if LIGHT == 1
sub oT2.xyz, c13, r3
#endif
#if LIGHT == 2
mov oT2.xyz, -c13
#endif
#if LIGHT != 0 || SPECULAR != 0
sub oT3.xyz, c12, r3
mov oT4.xyz, v1
#endif
#if ENVMAP == 1 || ENVMAP == 2
m4x3 oT5.xyz, v1, c8
#endif
#if ENVMAP >= 3
m4x3 oT5.xyz, v1, c16
#endif
#if LMASK == 1 || LMODE == 2
m4x4 oT6, r3, c16
#endif
#if NORMALMAP == 1
mov oT7.xyz, v3
#endif
; linear fog factor from the world depth
m4x4 r7, r3, c4
mad oD1, r7.z, c20.x, c20.y
mov oD0, c21.y
