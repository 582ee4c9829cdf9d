ps_2_0
.creator "qm-shaderpack"
; Luminance of one tap.
.constant sDiffuseMap s0 sampler2D
dcl t0.xy
dcl_2d s0
def c0, 0.27, 0.67, 0.06, 0
texld r0, t0, s0
dp3 r0, r0, c0
mov oC0, r0
