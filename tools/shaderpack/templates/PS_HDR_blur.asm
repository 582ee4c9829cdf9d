ps_2_0
.creator "qm-shaderpack"
; Weighted blur along the offsets, four taps.
.constant sDiffuseMap s0 sampler2D
.constant HDR_BlurOffset c0 float4[4]
.constant HDR_PixelWeight1 c4 float[4]
dcl t0.xy
dcl_2d s0
add r0.xy, t0, c0
add r1.xy, t0, c1
add r2.xy, t0, c2
add r3.xy, t0, c3
texld r0, r0, s0
texld r1, r1, s0
texld r2, r2, s0
texld r3, r3, s0
mul r0, r0, c4.x
mad r0, r1, c5.x, r0
mad r0, r2, c6.x, r0
mad r0, r3, c7.x, r0
mov oC0, r0
