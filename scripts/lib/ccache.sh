# The compiler cache's settings for scripts/build and scripts/sanitize;
# source it with $here set to the checkout.
export CCACHE_DIR="${CCACHE_DIR:-$here/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-2G}"
# Paths relative to the checkout, so several checkouts share one cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# The precompiled headers (cmake/TarvoPrecompiled.cmake) can be cached only so.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
