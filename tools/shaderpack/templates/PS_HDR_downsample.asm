ps_2_0
.creator "qm-shaderpack"
; Four taps averaged into a quarter-size target.
.constant sDiffuseMap s0 sampler2D
.constant HDR_BlurOffset c0 float4[4]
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
add r0, r0, r1
add r0, r0, r2
add r0, r0, r3
def c10, 0.25, 0.25, 0.25, 0.25
mul r0, r0, c10
mov oC0, r0
