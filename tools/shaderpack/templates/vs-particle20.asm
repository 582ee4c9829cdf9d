vs_2_0
.creator "qm-shaderpack"
; Particles: each quad corner (v0.xy) placed around its particle (index in v0.z) by the
; alignment's two axes. A particle's data is four registers: position, colour, two axes.
.constant mViewProjection c0 float4x4
.constant mParticleData c4 float4x4[{MAX_PARTICLES}] row_major
.constant vParticleOffset c248 float4
.constant vParticleAxis1 c249 float4
.constant vParticleAxis2 c250 float4
def c251, 4, 1, 0, 0
def c252, 0, 1, 0, 0
def c253, 1, 0, 0, 0
def c254, 0, 0, 1, 0
dcl_position v0
dcl_texcoord v2
mul r0.x, v0.z, c251.x
mova a0.x, r0.x
mov r1, c4[a0.x]
mov r2, c5[a0.x]
#if ALIGN == 0 || ALIGN == 1
mad r3.xyz, v0.x, c249, r1
mad r3.xyz, v0.y, c250, r3
#endif
#if ALIGN == 1 || ALIGN == 4
add r3.xyz, r3, c248
#endif
#if ALIGN == 2
mad r3.xyz, v0.x, c249, r1
mad r3.xyz, v0.y, c252, r3
#endif
#if ALIGN == 3 || ALIGN == 4
mov r4, c6[a0.x]
mov r5, c7[a0.x]
mad r3.xyz, v0.x, r4, r1
mad r3.xyz, v0.y, r5, r3
#endif
#if ALIGN == 5
mad r3.xyz, v0.x, c253, r1
mad r3.xyz, v0.y, c254, r3
#endif
mov r3.w, c251.y
m4x4 oPos, r3, c0
mov oT0.xy, v2.xy
mov oD0, r2
