# Writes the program's build time (run at every build, so that it is the link time).
string(TIMESTAMP now "%s" UTC)
file(WRITE "${OUT}.tmp" "// Written by the build.\nextern \"C\" const long long qmBuildTime = ${now};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
