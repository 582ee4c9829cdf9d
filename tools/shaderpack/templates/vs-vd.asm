vs_2_0
.creator "qm-shaderpack"
; Vertex data shown as colours: tangent, binormal, normal, light and eye vectors.
.constant mWorldViewProjection c0 float4x4
.constant vObjectSpaceEyePos c12 float4
.constant vObjectSpaceLightPos c13 float4
def c21, 3, 1, 0, 0.5
#if BONES > 0
.constant mBones c22 float4x3[{MAX_BONES}] row_major
#endif
dcl_position v0
dcl_normal v1
dcl_tangent v3
dcl_binormal v7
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
#if VERTEXDEBUG == 0
mov oD0, v3
#endif
#if VERTEXDEBUG == 1
mov oD0, v7
#endif
#if VERTEXDEBUG == 2
mov oD0, v1
#endif
#if VERTEXDEBUG == 3
sub r4.xyz, c13, r3
nrm r5.xyz, r4
mov oD0, r5
#endif
#if VERTEXDEBUG == 4
sub r4.xyz, c12, r3
nrm r5.xyz, r4
mov oD0, r5
#endif
#if VERTEXDEBUG == 5
mad oD0, v3, c21.w, c21.w
#endif
#if VERTEXDEBUG == 6
mad oD0, v7, c21.w, c21.w
#endif
#if VERTEXDEBUG == 7
mad oD0, v1, c21.w, c21.w
#endif
