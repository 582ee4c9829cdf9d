ps_1_1
.creator "qm-shaderpack"
; The first layer tinted by the vertex colour.
.constant sDiffuseMap s0 sampler2D
tex t0
mul r0, t0, v0
