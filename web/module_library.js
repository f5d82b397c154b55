// What the module calls in the JavaScript around it (main_web.cpp): linked
// in with --js-library. Debian 12's emscripten takes functions here, not
// methods.

mergeInto(LibraryManager.library, {
    // Hands a block of the listing to the caller's takeListing, set on the
    // module before a run (list_file.js), which copies it at once and may end
    // the run there by throwing. Addresses beyond 2 GiB come as negative
    // numbers.
    cfgshow_hand_out_listing: function (data, size) {
        Module['takeListing'](HEAPU8.subarray(data >>> 0, (data >>> 0) + (size >>> 0)));
    },
});
