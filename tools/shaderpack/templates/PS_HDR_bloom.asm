ps_2_0
.creator "qm-shaderpack"
; Bloom: two taps of the bright image, weighted.
.constant sDiffuseMap s0 sampler2D
.constant HDR_BlurOffset c0 float4[4]
.constant HDR_PixelWeight1 c4 float[4]
.constant HDR_PixelWeight2 c8 float[4]
dcl t0.xy
dcl_2d s0
add r0.xy, t0, c0
add r1.xy, t0, c1
texld r0, r0, s0
texld r1, r1, s0
mul r0, r0, c4.x
mad r0, r1, c8.x, r0
mov oC0, r0
