// The shared library is the core library linked whole; this file only gives the target a source.
// Which symbols it exports is decided by exports.list through the linker version script.
