#!/usr/bin/env bash
# The installed tree and the Debian package, used as a host builder would use them.
#
#   consumer_test.sh consumer   install the build into a temporary prefix, build the installed
#                               minimal host against that prefix alone (find_package, then
#                               pkg-config) and run both builds
#   consumer_test.sh deb        build the Debian package with CPack and check its contents,
#                               its dependencies and the RUNPATH of its libraries
#
# Settings come from the environment: BUILD_DIR, SOURCE_DIR, LIBDIR (the install's library
# folder, relative), CC, SANITIZE_FLAGS and SANITIZE_LIBRARIES (the build's sanitizer flags and
# what they need at the end of a C link, for the consumer too),
# WITH_LPSIM (1 when the example host is built).
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/localprops-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Nothing the caller has set may help the consumer find the package or its libraries.
unset LD_LIBRARY_PATH LIBRARY_PATH CPATH C_INCLUDE_PATH CMAKE_PREFIX_PATH PKG_CONFIG_PATH localprops_DIR

# Every RUNPATH entry of an ELF file is relative to the file itself ($ORIGIN), or there is none.
check_runpath() {
  local file=$1 paths entry
  paths=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  for entry in ${paths//:/ }; do
    [[ $entry == '$ORIGIN'* ]] || fail "$file has RUNPATH entry $entry"
  done
}

# No file of the build's own trees is named by a path an installed consumer would search.
check_not_named() {
  local what=$1 text=$2
  [[ $text != *"$SOURCE_DIR"* && $text != *"$BUILD_DIR"* ]] || fail "$what names the source or build tree: $text"
}

run_host() {
  local output status=0
  output=$("$@" 2>&1) || status=$?
  echo "$output"
  ((status == 0)) || fail "$1 exited with status $status"
  grep -q '^after T -> 35 C: data set -1 ' <<<"$output" || fail "$1 did not report the refresh as data set -1"
  grep -q '^minimal host: ok$' <<<"$output" || fail "$1 did not finish"
}

consumer() {
  local prefix=$work/prefix
  cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
  local lib=$prefix/$LIBDIR
  for file in "$lib/liblocalprops.so.0" "$lib/libthermoplatform.so.0" include/localprops/host_abi.h \
              include/thermoplatform/context.h include/thermoplatform/platform.h \
              "$LIBDIR/cmake/localprops/localpropsConfig.cmake" "$LIBDIR/pkgconfig/localprops.pc" \
              share/doc/localprops/host-guide.md share/doc/localprops/architecture.md \
              share/localprops/examples/minimal_host.c; do
    [[ $file == /* ]] || file=$prefix/$file
    [[ -e $file ]] || fail "not installed: ${file#"$prefix"/}"
  done
  readelf -d "$lib/liblocalprops.so.0" | grep -q 'SONAME.*\[liblocalprops\.so\.0\]' || fail "liblocalprops.so has no SONAME"
  for file in "$lib"/lib*.so.*.* "$prefix"/bin/*; do
    [[ -e $file ]] && check_runpath "$file"
  done
  check_not_named "the installed package files" "$(cat "$lib"/cmake/localprops/*.cmake "$lib"/pkgconfig/*.pc)"
  # The installed module finds the platform beside it.
  ldd "$lib/liblocalprops.so.0" | grep -q "libthermoplatform.so.0 => $lib/" || fail "the module does not find the platform"

  # The installed example host finds the installed module and plot script by itself.
  if [[ ${WITH_LPSIM:-0} == 1 ]]; then
    local lpsim_output
    lpsim_output=$(cd "$work" && "$prefix/bin/lpsim" --mode local --quiet --no-plot --out "$work/lpsim-out" \
                     "$prefix/share/localprops/examples/lpsim/flash_drum_short.json" 2>&1) \
      || fail "the installed lpsim failed: $lpsim_output"
    grep -q "module: *$lib/liblocalprops.so.0" <<<"$lpsim_output" || fail "the installed lpsim did not load the installed module: $lpsim_output"
    [[ -e $prefix/share/localprops/lpsim/plot.py ]] || fail "not installed: share/localprops/lpsim/plot.py"
  fi

  # find_package, on the project file and source that the package installs.
  cmake -S "$prefix/share/localprops/examples" -B "$work/find_package" -G Ninja -DCMAKE_C_COMPILER="$CC" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$SANITIZE_FLAGS" -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE_FLAGS ${SANITIZE_LIBRARIES:-}" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >/dev/null
  grep -q "^localprops_DIR:PATH=$lib/cmake/localprops\$" "$work/find_package/CMakeCache.txt" ||
    fail "find_package found another localprops: $(grep localprops_DIR "$work/find_package/CMakeCache.txt")"
  cmake --build "$work/find_package" >/dev/null
  local host=$work/find_package/minimal_host
  check_not_named "the RUNPATH of minimal_host" "$(readelf -d "$host" | grep -E 'RUNPATH|RPATH' || true)"
  ldd "$host" | grep -q "libthermoplatform.so.0 => $lib/" || fail "minimal_host does not find the installed platform"
  run_host "$host"

  # pkg-config, with the prefix's files only.
  export PKG_CONFIG_LIBDIR=$lib/pkgconfig
  local flags module
  flags=$(pkg-config --cflags --libs localprops thermoplatform)
  module=$(pkg-config --variable=module localprops)
  [[ $module == "$lib/liblocalprops.so.0" || $(realpath "$module") == $(realpath "$lib/liblocalprops.so.0") ]] ||
    fail "pkg-config names the module $module"
  # shellcheck disable=SC2086  # the flags are words
  "$CC" $SANITIZE_FLAGS -o "$work/pkg_config_host" "$prefix/share/localprops/examples/minimal_host.c" $flags -lm ${SANITIZE_LIBRARIES:-}
  LD_LIBRARY_PATH=$lib run_host "$work/pkg_config_host" "$module"
}

deb() {
  (cd "$BUILD_DIR" && cpack -G DEB -B "$work" >/dev/null) || fail "cpack failed"
  local package
  package=$(ls "$work"/localprops_*.deb) || fail "no .deb made"
  local contents
  contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
  echo "$contents"
  local expected=(./usr/lib/liblocalprops.so.0 ./usr/lib/libthermoplatform.so.0 ./usr/include/localprops/host_abi.h
                  ./usr/include/thermoplatform/context.h ./usr/lib/cmake/localprops/localpropsConfig.cmake
                  ./usr/lib/cmake/localprops/localpropsTargets.cmake ./usr/lib/pkgconfig/localprops.pc
                  ./usr/lib/pkgconfig/thermoplatform.pc ./usr/share/doc/localprops/host-guide.md
                  ./usr/share/localprops/examples/minimal_host.c ./usr/share/localprops/examples/CMakeLists.txt)
  [[ ${WITH_LPSIM:-0} == 1 ]] && expected+=(./usr/bin/lpsim ./usr/share/localprops/examples/lpsim/flash_drum.json)
  for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
  done
  ! grep -qE '\.a$|_tests$|_fuzz$' <<<"$contents" || fail "the package holds build-only files"
  local depends
  depends=$(dpkg-deb --field "$package" Depends)
  echo "Depends: $depends"
  for needed in libc6 libstdc++6; do
    grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
  done
  dpkg-deb -x "$package" "$work/root"
  for file in "$work"/root/usr/lib/lib*.so.*.* "$work"/root/usr/bin/*; do
    [[ -e $file ]] && check_runpath "$file"
  done
  return 0
}

"$1"
