ps_2_0
.creator "qm-shaderpack"
; The scene and its bloom added, scaled by the exposure.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
.constant HDR_ExposureLevel c0 float
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t0, s1
add r0.xyz, r0, r1
mul r0.xyz, r0, c0.x
mov oC0, r0
