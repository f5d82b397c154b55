// The modules that only the page runs, in the browser's main thread: the
// build refuses a worker's script that takes any of them (assemble.mjs), and
// the lint gives them the browser's globals (eslint.config.js).

export const pageOnlyModules = [
    'page.js',
    'code_pages.js',
    'listing_view.js',
    'listing_print.js',
    'view_awake.js',
    'view_blocks.js',
    'view_copy.js',
    'view_geometry.js',
    'view_goto.js',
    'view_gutter.js',
    'view_keys.js',
    'view_layout.js',
    'view_page_selection.js',
    'view_pointer.js',
    'view_points.js',
    'view_registry.js',
    'view_scrolling.js',
    'download_name.js',
];
