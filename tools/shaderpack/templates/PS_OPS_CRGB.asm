ps_1_1
.creator "qm-shaderpack"
; The vertex colour's RGB with full alpha.
.constant vColorGlobal c0 float4
mov r0.xyz, v0
+mov r0.w, c0.w
