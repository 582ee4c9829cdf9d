ps_2_0
.creator "qm-shaderpack"
; Normal-mapped water: the reflection of the environment through two normal-map layers, lit by
; the ambient colour or one light.
.constant sNormalMap s0 sampler2D
.constant sCubeMap s1 samplerCUBE
.constant vColorMain c0 float4
.constant vColorEnvironment c1 float4
def c7, 2, -1, 0.5, 1
#if AMBIENT == 1
.constant vColorAmbient c2 float4
#endif
#if LIGHT != 0
.constant vColorLightDiffuse c3 float4
dcl t5.xyz
#endif
#if LMODE == 1
.constant vFalloff c4 float4
#endif
#if LMODE == 2
.constant sLightAttenuationMap s3 sampler2D
dcl t6.xyz
dcl_2d s3
#endif
#if SPECULAR != 0
.constant vColorLightSpecular c5 float4
.constant vLightGloss c6 float4
#endif
#if SPECULAR == 2
.constant sSpecularMap s2 sampler2D
dcl_2d s2
#endif
dcl t0.xy
dcl t1.xy
dcl t3.xyz
dcl_2d s0
dcl_cube s1
texld r0, t0, s0
texld r1, t1, s0
add r0.xyz, r0, r1
mad r0.xyz, r0, c7.z, c7.y
nrm r2.xyz, t3
dp3 r3.x, r2, r0
add r3.x, r3.x, r3.x
mad r4.xyz, r0, -r3.x, r2
texld r5, r4, s1
mul r5, r5, c1
mul r6, c0, c7.w
#if AMBIENT == 1
mul r6.xyz, r6, c2
#endif
#if LIGHT != 0
nrm r7.xyz, t5
dp3_sat r7.x, r7, r0
mad r6.xyz, c3, r7.x, r6
#endif
#if LMODE == 1
mul r6.xyz, r6, c4.x
#endif
#if LMODE == 2
texld r10, t6, s3
mul r6.xyz, r6, r10.x
#endif
#if SPECULAR != 0 && LIGHT != 0
pow r8.x, r7.x, c6.x
mad r5.xyz, c5, r8.x, r5
#endif
#if SPECULAR == 2
texld r9, t0, s2
mul r5.xyz, r5, r9
#endif
lrp r0, c7.z, r5, r6
mov oC0, r0
