ps_2_0
.creator "qm-shaderpack"
; Bright pass: what lies above the threshold.
.constant sDiffuseMap s0 sampler2D
.constant HDR_Kd c0 float
def c1, 0, 0, 0, 1
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
sub r0.xyz, r0, c0.x
max r0.xyz, r0, c1.x
mov r0.w, c1.w
mov oC0, r0
