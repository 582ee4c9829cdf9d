ps_2_0
.creator "qm-shaderpack"
; Material shader of model elements: diffuse map, ambient or light map, one light with its
; attenuation, mask and specular, environment map, terrain layer.
.constant sDiffuseMap s0 sampler2D
.constant vColorDiffuse c0 float4
.constant vColorAmbient c1 float4
.constant vColorGlobal c2 float4
def c11, 4, 4, 0, 0
def c12, 0.04, 2, -1, 1
#if AMBIENT == 3
.constant sLightMap s1 sampler2D
#endif
#if NORMALMAP == 1
.constant sNormalMap s2 sampler2D
.constant sNormalizationCube s13 samplerCUBE
#endif
#if PARALLAX == 1
.constant sHeightMap s3 sampler2D
#endif
#if ENVMAP != 0
.constant sCubeMap s4 samplerCUBE
.constant vColorEnvironment c7 float4
.constant invEnvRadius c8 float
#endif
#if SPECULAR != 0
.constant vColorSpecular c9 float4
#endif
#if SPECULAR == 2
.constant sSpecularMap s5 sampler2D
#endif
#if TERRAIN == 1
.constant sTerrainMap s6 sampler2D
#endif
#if TERRAIN == 1 && NORMALMAP == 1
.constant sTerrainNormalMap s7 sampler2D
#endif
#if TERRAIN == 1 && PARALLAX == 1
.constant sTerrainHeightMap s8 sampler2D
#endif
#if TERRAIN == 1 && SPECULAR == 2
.constant sTerrainSpecularMap s9 sampler2D
#endif
#if LIGHT != 0
.constant vColorLightDiffuse c3 float4
.constant vColorLightSpecular c4 float4
.constant vLightGloss c5 float4
.constant vInvLightRadius c6 float
#endif
#if LMASK == 1
.constant sLightMaskMap s10 sampler2D
#endif
#if LMASK == 1 && LIGHT == 1
.constant sLightCubeMap s12 samplerCUBE
#endif
#if LMODE == 1
.constant vFalloff c10 float4
#endif
#if LMODE == 2
.constant sLightAttenuationMap s11 sampler2D
#endif
dcl t0.xy
dcl_2d s0
#if AMBIENT == 3
dcl t1.xy
dcl_2d s1
#endif
#if TERRAIN == 1
dcl_2d s6
#endif
#if LIGHT != 0 || SPECULAR != 0
dcl t2.xyz
dcl t3.xyz
dcl t4.xyz
#endif
#if ENVMAP != 0
dcl t5.xyz
dcl_cube s4
#endif
#if LMASK == 1 || LMODE == 2
dcl t6
#endif
#if LMASK == 1
dcl_2d s10
#endif
#if LMODE == 2
dcl_2d s11
#endif
#if NORMALMAP == 1
dcl_2d s2
#endif
#if PARALLAX == 1
dcl_2d s3
#endif
#if SPECULAR == 2
dcl_2d s5
#endif
; diffuse, with the coordinates shifted by the height map for parallax
#if PARALLAX == 1
texld r9, t0, s3
mad r8.xy, r9.x, c12.x, t0
texld r0, r8, s0
#else
texld r0, t0, s0
#endif
mul r0, r0, c0
#if TERRAIN == 1
mul r8.xy, t0, c11
texld r8, r8, s6
lrp r0.xyz, r8.w, r8, r0
#endif
#if AMBIENT == 3
texld r1, t1, s1
mul r0.xyz, r0, r1
#endif
#if AMBIENT == 1 || AMBIENT == 2
mul r0.xyz, r0, c1
#endif
#if LIGHT != 0
nrm r2.xyz, t2
#endif
#if LIGHT != 0 && NORMALMAP == 1
texld r3, t0, s2
mad r3.xyz, r3, c12.y, c12.z
#endif
#if LIGHT != 0 && NORMALMAP == 0
nrm r3.xyz, t4
#endif
#if LIGHT != 0
dp3_sat r4.x, r2, r3
#endif
#if LMODE == 1
dp3 r5.x, t2, t2
mul r5.x, r5.x, c6.x
mad_sat r5.x, -r5.x, c10.x, c12.w
mul r4.x, r4.x, r5.x
#endif
#if LMODE == 2
texldp r5, t6, s11
mul r4.x, r4.x, r5.x
#endif
#if LMASK == 1
texldp r6, t6, s10
mul r4.x, r4.x, r6.x
#endif
#if LIGHT != 0
mul r7.xyz, c3, r4.x
#endif
#if LIGHT != 0 && SPECULAR != 0
nrm r8.xyz, t3
add r8.xyz, r8, r2
nrm r9.xyz, r8
dp3_sat r9.x, r9, r3
pow r9.x, r9.x, c5.x
mul r9.xyz, c4, r9.x
mul r9.xyz, r9, c9
#endif
#if LIGHT != 0 && SPECULAR == 2
texld r10, t0, s5
mul r9.xyz, r9, r10
#endif
#if LIGHT != 0 && SPECULAR != 0
add r7.xyz, r7, r9
#endif
#if LIGHT != 0
mul r0.xyz, r0, r7
#endif
#if LIGHT == 0 && SPECULAR != 0
mul r0.xyz, r0, c9
#endif
#if ENVMAP != 0
texld r1, t5, s4
mul r1.xyz, r1, c7
mul r1.xyz, r1, c8.x
#endif
#if ENVMAP == 2 || ENVMAP == 4
mul r1.xyz, r1, r0.w
#endif
#if ENVMAP != 0
add r0.xyz, r0, r1
#endif
mul r0, r0, c2
mov oC0, r0
