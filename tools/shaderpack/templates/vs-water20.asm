vs_2_0
.creator "qm-shaderpack"
; Water surfaces: two scrolled normal-map layers, the eye vector for the reflection and the
; light vector. Inputs: v0 position, v1 normal, v2 texture coordinates, v4 bone indices,
; v5 bone weights.
.constant mWorldViewProjection c0 float4x4
.constant mViewInverse c4 float4x4
.constant vTT0 c8 float4
.constant vTT1 c9 float4
.constant vTT2 c10 float4
.constant vTT3 c11 float4
.constant fTime c12 float
.constant vObjectSpaceEyePos c13 float4
def c21, 3, 1, 0, 0.5
#if LIGHT == 1
.constant vObjectSpaceLightPos c14 float4
#endif
#if LIGHT == 2
.constant vLightDirection c14 float4
#endif
#if BONES > 0
.constant mBones c22 float4x3[{MAX_BONES}] row_major
#endif
dcl_position v0
dcl_normal v1
dcl_texcoord v2
#if BONES > 0
dcl_blendindices v4
dcl_blendweight v5
mul r1, v4, c21.x
mova a0.x, r1.x
m4x3 r3.xyz, v0, c22[a0.x]
mov r3.w, c21.y
#else
mov r3, v0
#endif
m4x4 oPos, r3, c0
mad r4.xy, c12.x, c8.zw, v2.xy
mul oT0.xy, r4.xy, c8.xy
mad r4.xy, c12.x, c9.zw, v2.xy
mul oT1.xy, r4.xy, c9.xy
#if WATER == 0
mad oT2.xy, c12.x, c10.xy, v2.xy
#endif
#if WATER == 1
mov oT2.xy, v2.xy
#endif
#if WATER == 2
mad oT2.xy, v2.xy, c11.xy, c11.zw
#endif
sub oT3.xyz, c13, r3
m4x3 oT4.xyz, v1, c4
#if LIGHT == 1
sub oT5.xyz, c14, r3
#endif
#if LIGHT == 2
mov oT5.xyz, -c14
#endif
mov oD0, c21.y
