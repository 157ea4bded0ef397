# The options of the release build (build-release/): ./run.sh configures it with these, and
# ./test.sh, which makes its release build by running ./run.sh in a fresh clone, configures the
# tests into that same build with them, so that nothing there is compiled twice. Several sources
# per compiler run (unity build), with clang, which compiles this tree in about four fifths of the
# time GCC takes. Sourced, not run.
# At -O2, as Debian builds its packages: -O3 took a third longer to compile this tree.
release_options=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKADRILL_WERROR=OFF
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
)
# The compiler cache keyed relative to the checkout, so a second clone reuses what the first
# compiled; the precompiled header's macros and build time taken as they are.
export CCACHE_BASEDIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)" CCACHE_NOHASHDIR=1 \
  CCACHE_SLOPPINESS=pch_defines,time_macros
