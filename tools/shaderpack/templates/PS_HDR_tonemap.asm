ps_2_0
.creator "qm-shaderpack"
; Tone mapping by the exposure level and the adapted luminance.
.constant sDiffuseMap s0 sampler2D
.constant sLightMap s1 sampler2D
.constant HDR_ExposureLevel c0 float
dcl t0.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t0, s1
def c1, 0.001, 1, 0, 0
add r1.x, r1.x, c1.x
rcp r1.x, r1.x
mul r1.x, r1.x, c0.x
mul r0.xyz, r0, r1.x
mov r0.w, c1.y
mov oC0, r0
