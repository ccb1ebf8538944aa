#!/usr/bin/env bash
# The installed tree and the Debian package, used as a host builder would use them.
#
#   consumer_test.sh consumer   install the build into a temporary prefix, build the installed
#                               example hosts against that prefix alone (find_package, then
#                               pkg-config) and run every build without LD_LIBRARY_PATH
#   consumer_test.sh deb        build the Debian package with CPack and check its contents,
#                               its dependencies and the RUNPATH of its libraries
#
# Settings come from the environment: BUILD_DIR, SOURCE_DIR, LIBDIR (the install's library
# folder, relative), CC, SANITIZE_FLAGS and SANITIZE_LIBRARIES (the build's sanitizer flags and
# what they need at the end of a C link, for the consumer too),
# WITH_LPSIM (1 when the example host is built), FC (the Fortran compiler, empty for none).
#
# Every check reads a command's whole output before testing it: `cmd | grep -q` under pipefail
# fails at random when grep stops reading early and cmd, still writing, is killed by SIGPIPE.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/localprops-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
lib=""  # the prefix's library folder (consumer)
# Nothing the caller has set may help the consumer find the package or its libraries.
unset LD_LIBRARY_PATH LIBRARY_PATH CPATH C_INCLUDE_PATH CMAKE_PREFIX_PATH PKG_CONFIG_PATH localprops_DIR

# Every RUNPATH entry of an ELF file is relative to the file itself ($ORIGIN), or there is none.
check_runpath() {
  local file=$1 paths entry dynamic
  dynamic=$(readelf -d "$file")
  paths=$(sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p' <<<"$dynamic")
  for entry in ${paths//:/ }; do
    [[ $entry == '$ORIGIN'* ]] || fail "$file has RUNPATH entry $entry"
  done
}

# No file of the build's own trees is named by a path an installed consumer would search.
check_not_named() {
  local what=$1 text=$2
  [[ $text != *"$SOURCE_DIR"* && $text != *"$BUILD_DIR"* ]] || fail "$what names the source or build tree: $text"
}

# A program finds the platform in the prefix's library folder.
finds_platform() {
  local file=$1 dependencies
  dependencies=$(ldd "$file")
  grep -q "libthermoplatform.so.0 => $lib/" <<<"$dependencies"
}

# Runs a host program: exit status 0 and its closing line of success; its output is kept in
# host_output.
host_output=""
run_program() {
  local closing=$1 status=0
  shift
  host_output=$("$@" 2>&1) || status=$?
  echo "$host_output"
  ((status == 0)) || fail "$1 exited with status $status"
  grep -qx "$closing" <<<"$host_output" || fail "$1 did not finish"
}

run_host() {
  run_program 'minimal host: ok' "$@"
  grep -q '^after T -> 35 C: data set -1 ' <<<"$host_output" || fail "$1 did not report the refresh as data set -1"
}

run_fortran_host() { run_program 'fortran host: ok' "$1"; }

consumer() {
  local prefix=$work/prefix
  cmake --install "$BUILD_DIR" --prefix "$prefix" >/dev/null
  lib=$prefix/$LIBDIR
  for file in "$lib/liblocalprops.so.0" "$lib/libthermoplatform.so.0" include/localprops/host_abi.h \
              include/localprops/localprops.f90 share/localprops/examples/fortran_host.f90 \
              include/thermoplatform/context.h include/thermoplatform/platform.h \
              "$LIBDIR/cmake/localprops/localpropsConfig.cmake" "$LIBDIR/pkgconfig/localprops.pc" \
              share/doc/localprops/host-guide.md share/doc/localprops/architecture.md \
              share/localprops/examples/minimal_host.c; do
    [[ $file == /* ]] || file=$prefix/$file
    [[ -e $file ]] || fail "not installed: ${file#"$prefix"/}"
  done
  local dynamic
  dynamic=$(readelf -d "$lib/liblocalprops.so.0")
  grep -q 'SONAME.*\[liblocalprops\.so\.0\]' <<<"$dynamic" || fail "liblocalprops.so has no SONAME"
  for file in "$lib"/lib*.so.*.* "$prefix"/bin/*; do
    [[ -e $file ]] && check_runpath "$file"
  done
  check_not_named "the installed package files" "$(cat "$lib"/cmake/localprops/*.cmake "$lib"/pkgconfig/*.pc)"
  # The installed module finds the platform beside it.
  finds_platform "$lib/liblocalprops.so.0" || fail "the module does not find the platform"

  # The installed example host finds the installed module and plot script by itself.
  if [[ ${WITH_LPSIM:-0} == 1 ]]; then
    local lpsim_output
    lpsim_output=$(cd "$work" && "$prefix/bin/lpsim" --mode local --quiet --no-plot --out "$work/lpsim-out" \
                     "$prefix/share/localprops/examples/lpsim/flash_drum_short.json" 2>&1) \
      || fail "the installed lpsim failed: $lpsim_output"
    grep -q "module: *$lib/liblocalprops.so.0" <<<"$lpsim_output" || fail "the installed lpsim did not load the installed module: $lpsim_output"
    [[ -e $prefix/share/localprops/lpsim/plot.py ]] || fail "not installed: share/localprops/lpsim/plot.py"
  fi

  # find_package, on the project file and sources that the package installs. The sanitizer flags
  # and libraries are given as C flags, which the C driver also links with (as linker flags they
  # would reach the Fortran driver, which knows them not); the Fortran host is linked by the C
  # driver when the module needs the C sanitizers' runtime.
  local fortran=(-DCMAKE_Fortran_COMPILER=NOTFOUND) linker=Fortran
  [[ -n ${SANITIZE_FLAGS:-} ]] && linker=C
  [[ -n ${FC:-} ]] && fortran=(-DCMAKE_Fortran_COMPILER="$FC" -DFORTRAN_HOST_LINKER_LANGUAGE=$linker)
  cmake -S "$prefix/share/localprops/examples" -B "$work/find_package" -G Ninja -DCMAKE_C_COMPILER="$CC" "${fortran[@]}" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="$SANITIZE_FLAGS ${SANITIZE_LIBRARIES:-}" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF >/dev/null
  grep -q "^localprops_DIR:PATH=$lib/cmake/localprops\$" "$work/find_package/CMakeCache.txt" ||
    fail "find_package found another localprops: $(grep localprops_DIR "$work/find_package/CMakeCache.txt")"
  cmake --build "$work/find_package" >/dev/null
  local host=$work/find_package/minimal_host
  check_not_named "the RUNPATH of minimal_host" "$(readelf -d "$host")"
  finds_platform "$host" || fail "minimal_host does not find the installed platform"
  run_host "$host"
  if [[ -n ${FC:-} ]]; then
    check_not_named "the RUNPATH of fortran_host" "$(readelf -d "$work/find_package/fortran_host")"
    run_fortran_host "$work/find_package/fortran_host"
  fi

  # pkg-config, with the prefix's files only.
  export PKG_CONFIG_LIBDIR=$lib/pkgconfig
  local flags module
  flags=$(pkg-config --cflags --libs localprops thermoplatform)
  module=$(pkg-config --variable=module localprops)
  [[ $module == "$lib/liblocalprops.so.0" || $(realpath "$module") == $(realpath "$lib/liblocalprops.so.0") ]] ||
    fail "pkg-config names the module $module"
  # The flags' run path lets the programs find the libraries of the prefix by themselves: the
  # platform they link and the module the C host loads by its name.
  # shellcheck disable=SC2086  # the flags are words
  "$CC" $SANITIZE_FLAGS -o "$work/pkg_config_host" "$prefix/share/localprops/examples/minimal_host.c" $flags -lm ${SANITIZE_LIBRARIES:-}
  finds_platform "$work/pkg_config_host" || fail "the pkg-config host does not find the installed platform"
  run_host "$work/pkg_config_host" "$module"
  run_host "$work/pkg_config_host"
  if [[ -n ${FC:-} ]]; then
    # The Fortran host: the module source compiled with it, liblocalprops.so linked.
    mkdir "$work/pkg_config_fortran"
    (cd "$work/pkg_config_fortran" && "$FC" -c "$(pkg-config --variable=fortran_module localprops)" \
                                         "$prefix/share/localprops/examples/fortran_host.f90")
    # shellcheck disable=SC2086
    "$CC" $SANITIZE_FLAGS -o "$work/pkg_config_fortran/fortran_host" "$work"/pkg_config_fortran/*.o \
          -L"$(pkg-config --variable=libdir localprops)" -llocalprops $flags -lgfortran -lm ${SANITIZE_LIBRARIES:-}
    run_fortran_host "$work/pkg_config_fortran/fortran_host"
  fi
}

deb() {
  (cd "$BUILD_DIR" && cpack -G DEB -B "$work" >/dev/null) || fail "cpack failed"
  local package
  package=$(ls "$work"/localprops_*.deb) || fail "no .deb made"
  local contents
  contents=$(dpkg-deb --contents "$package" | awk '{print $6}')
  echo "$contents"
  local expected=(./usr/lib/liblocalprops.so.0 ./usr/lib/libthermoplatform.so.0 ./usr/include/localprops/host_abi.h
                  ./usr/include/localprops/localprops.f90 ./usr/share/localprops/examples/fortran_host.f90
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
  # Under /usr the loader finds the libraries anyway: the pkg-config files give no run path.
  ! grep -q -- '-rpath' "$work"/root/usr/lib/pkgconfig/*.pc || fail "the package's pkg-config files set a run path"
  for file in "$work"/root/usr/lib/lib*.so.*.* "$work"/root/usr/bin/*; do
    [[ -e $file ]] && check_runpath "$file"
  done
  return 0
}

"$1"
