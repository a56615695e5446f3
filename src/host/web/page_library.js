// The page's side of page.h, linked into the module's JavaScript. Each function
// hands over to the page (page.js), which owns the canvas, the keys and the waits.
mergeInto(LibraryManager.library, {
  web_set_palette: function (colours, count, stride) {
    const rgb = [];
    for (let i = 0; i < count; ++i) {
      const at = colours + i * stride;
      rgb.push([HEAPU8[at], HEAPU8[at + 1], HEAPU8[at + 2]]);
    }
    qvxnfoPage.setPalette(rgb);
  },
  web_set_code_page: function (glyphs, count) {
    const characters = [];
    // Byte 0 shows blank, as a space does.
    for (let i = 0; i < count; ++i) characters.push(String.fromCodePoint(HEAPU32[(glyphs >> 2) + i] || 0x20));
    qvxnfoPage.setCodePage(characters);
  },
  web_add_picture: function (name, nameSize, description, descriptionSize) {
    qvxnfoPage.addPicture(UTF8ToString(name, nameSize), UTF8ToString(description, descriptionSize));
  },
  web_add_picture_row: function (characters, size) {
    qvxnfoPage.addPictureRow(HEAPU8.slice(characters, characters + size));
  },
  web_present: function (cells, cursorRow, cursorColumn, cursorTop, cursorBottom) {
    qvxnfoPage.present(HEAPU8.subarray(cells, cells + 4000), cursorRow, cursorColumn, cursorTop, cursorBottom);
  },
  web_ring_bell: function (count) {
    qvxnfoPage.ringBell(count);
  },
  web_wait_for_key: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      qvxnfoPage.waitForKey(timeoutMs, wakeUp);
    });
  },
  web_take_key: function (bytes, capacity) {
    const key = qvxnfoPage.takeKey();
    if (!key || key.length > capacity) return 0;
    HEAPU8.set(key, bytes);
    return key.length;
  },
  web_wait_to_run_again: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      qvxnfoPage.waitToRunAgain(wakeUp);
    });
  },
});
