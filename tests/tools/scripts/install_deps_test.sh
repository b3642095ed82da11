#!/usr/bin/env bash
# scripts/install-deps installs without questions whether or not it goes through sudo: apt-get
# sees DEBIAN_FRONTEND=noninteractive although sudo, as it does by default, starts it with a clean
# environment. Stand-ins on PATH: id (an ordinary user, or root), sudo (clears the environment as
# sudo's env_reset does), dpkg-query (one package missing) and apt-get (notes what it saw).
set -u
SCRIPT=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
cat >"$WORK/bin/id" <<STANDIN
#!/bin/sh
[ "\$1" = -u ] && { cat "$WORK/uid"; exit 0; }
exec /usr/bin/id "\$@"
STANDIN
cat >"$WORK/bin/sudo" <<STANDIN
#!/bin/sh
echo sudo >>"$WORK/calls"
exec /usr/bin/env -i PATH="$WORK/bin:/usr/bin:/bin" "\$@"
STANDIN
cat >"$WORK/bin/dpkg-query" <<'STANDIN'
#!/bin/sh
for a in "$@"; do last=$a; done
[ "$last" = xvfb ] && exit 1
echo "install ok installed"
STANDIN
cat >"$WORK/bin/apt-get" <<STANDIN
#!/bin/sh
echo "apt-get \$1 DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset}" >>"$WORK/calls"
STANDIN
chmod +x "$WORK/bin/"*

fail=0
for uid in 1000 0; do
    echo "$uid" >"$WORK/uid"
    : >"$WORK/calls"
    env -u DEBIAN_FRONTEND PATH="$WORK/bin:$PATH" bash "$SCRIPT" >"$WORK/out" 2>&1
    status=$?
    check() {   # description, then the test
        if ! eval "$2"; then echo "FAILED (uid $uid): $1"; fail=1; fi
    }
    check "the script ends well" '[ $status = 0 ]'
    check "it says what it installs" 'grep -q "^Installing: xvfb$" "$WORK/out"'
    check "apt-get updates and installs without questions" \
        '[ "$(grep -c "DEBIAN_FRONTEND=noninteractive" "$WORK/calls")" = 2 ]'
    check "apt-get never runs with the questions on" '! grep -q "DEBIAN_FRONTEND=unset" "$WORK/calls"'
    if [ "$uid" = 0 ]; then
        check "root installs without sudo" '! grep -q "^sudo" "$WORK/calls"'
    else
        check "an ordinary user installs through sudo" '[ "$(grep -c "^sudo" "$WORK/calls")" = 2 ]'
    fi
    if [ $fail != 0 ]; then echo "--- calls"; cat "$WORK/calls"; echo "--- output"; cat "$WORK/out"; fi
done
exit $fail
