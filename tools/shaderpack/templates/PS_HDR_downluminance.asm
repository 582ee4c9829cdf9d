ps_2_0
.creator "qm-shaderpack"
; Luminance of four taps, averaged.
.constant sDiffuseMap s0 sampler2D
.constant HDR_BlurOffset c0 float4[4]
dcl t0.xy
dcl_2d s0
def c10, 0.27, 0.67, 0.06, 0.25
add r0.xy, t0, c0
add r1.xy, t0, c1
texld r0, r0, s0
texld r1, r1, s0
add r0, r0, r1
dp3 r0, r0, c10
mul r0, r0, c10.w
mov oC0, r0
