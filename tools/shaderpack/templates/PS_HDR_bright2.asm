ps_2_0
.creator "qm-shaderpack"
; Bright pass weighted by the second weight table.
.constant sDiffuseMap s0 sampler2D
.constant HDR_Kd c0 float
.constant HDR_PixelWeight2 c1 float[4]
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
sub r0.xyz, r0, c0.x
mul r0.xyz, r0, c1.x
def c5, 0, 0, 0, 1
max r0.xyz, r0, c5.x
mov r0.w, c5.w
mov oC0, r0
