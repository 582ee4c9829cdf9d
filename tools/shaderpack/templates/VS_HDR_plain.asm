vs_2_0
.creator "qm-shaderpack"
; Screen quads of the post-processing passes: positions already in clip space.
dcl_position v0
dcl_texcoord v2
mov oPos, v0
mov oT0.xy, v2.xy
