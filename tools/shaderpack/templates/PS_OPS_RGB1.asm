ps_2_0
.creator "qm-shaderpack"
; The first layer tinted by the first colour.
.constant sDiffuseMap s0 sampler2D
.constant vColorMain c0 float4
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
mul r0, r0, c0
mov oC0, r0
