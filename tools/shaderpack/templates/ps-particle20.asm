ps_2_0
.creator "qm-shaderpack"
; Particles: the texture tinted by the particle's colour.
.constant sDiffuseMap s0 sampler2D
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, v0
mov oC0, r0
