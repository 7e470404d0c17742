// The page around the program (build/web/pipehead.html; browser_host.h says
// how the two meet): the 80x25 screen drawn from the program's cells, the
// keyboard, pastes and composed text turned into Windows console key events,
// the end of a run with "Start again", and "Save record"; the run's report:
// the system curve drawn below the screen once the totals stand, "Save
// report", "Save table", "Save plot" and "Copy results".
//
// For tests, window.pipehead has screenText() (the screen as a headless run
// writes it), idle() (the program waits for a key and none is left to take),
// ended(), status(), and the figures helpDrawnAt (ms from navigation to the
// help screen drawn), keyTimes (ms from each keydown to the end of the
// flush that showed it) and frameTimes (ms from each such keydown to the
// animation frame after that flush, the one that shows it).
'use strict';

var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var ROWS = 25, COLS = 80;

  // The 16 text colours (index = colour number).
  var PALETTE = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                 '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];

  // Control state bits of a Windows console key event.
  var RIGHT_ALT = 0x1, LEFT_ALT = 0x2, LEFT_CTRL = 0x8, SHIFT = 0x10, ENHANCED = 0x100;
  var VK_CANCEL = 0x03, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0d;

  // KeyboardEvent.code -> the PC keyboard's scan code (what the console's
  // key table reads for Alt chords and puts in an ordinary key's code).
  var SCAN = {
    Escape: 1, Digit1: 2, Digit2: 3, Digit3: 4, Digit4: 5, Digit5: 6, Digit6: 7, Digit7: 8, Digit8: 9,
    Digit9: 10, Digit0: 11, Minus: 12, Equal: 13, Backspace: 14, Tab: 15, KeyQ: 16, KeyW: 17, KeyE: 18,
    KeyR: 19, KeyT: 20, KeyY: 21, KeyU: 22, KeyI: 23, KeyO: 24, KeyP: 25, BracketLeft: 26, BracketRight: 27,
    Enter: 28, NumpadEnter: 28, KeyA: 30, KeyS: 31, KeyD: 32, KeyF: 33, KeyG: 34, KeyH: 35, KeyJ: 36,
    KeyK: 37, KeyL: 38, Semicolon: 39, Quote: 40, Backquote: 41, Backslash: 43, KeyZ: 44, KeyX: 45,
    KeyC: 46, KeyV: 47, KeyB: 48, KeyN: 49, KeyM: 50, Comma: 51, Period: 52, Slash: 53, NumpadDivide: 53,
    NumpadMultiply: 55, Space: 57, Numpad7: 71, Numpad8: 72, Numpad9: 73, NumpadSubtract: 74, Numpad4: 75,
    Numpad5: 76, Numpad6: 77, NumpadAdd: 78, Numpad1: 79, Numpad2: 80, Numpad3: 81, Numpad0: 82,
    NumpadDecimal: 83, IntlBackslash: 86
  };
  // Keys with the console's enhanced flag: the keypad's Enter and /.
  var ENHANCED_CODES = { NumpadEnter: true, NumpadDivide: true };
  // The characters Ctrl gives with a key that is not a letter, as on the console.
  var CTRL_CHAR = { '[': 27, '\\': 28, ']': 29, '^': 30, '_': 31, ' ': 32 };

  var page = { replayPath: '' };
  Module.page = page;

  // --- key events to the program ---

  // The events not yet taken, oldest first: at most KEY_BOUND packed events
  // in a ring (as many as the console's keyboard queue holds), and past it,
  // in `later`, what came after them: a paste's text not yet turned into
  // events, from its `at` on, or one key's event. Taking an event costs the
  // same however many wait, and nothing is dropped.
  var KEY_BOUND = 4096;
  var ring = new Float64Array(KEY_BOUND);   // the packed events
  var ringTimes = new Float64Array(KEY_BOUND);  // performance.now() of each one's keydown
  var ringHead = 0, ringCount = 0;
  var later = [], laterHead = 0;
  var shownFrom = null;    // the oldest keydown taken since the last paint
  var wakeWait = null;     // resolves the program's wait for a key event
  var running = false;

  // A key event as one number: the virtual key, the character << 16, the
  // control state (9 bits) << 32, the scan code << 41.
  function pack(vk, ch, state, scan) {
    return vk + ch * 0x10000 + state * 0x100000000 + (scan || 0) * 0x20000000000;
  }

  function takesKey(packed) { return Module._pipehead_key_presses(packed) > 0; }

  function keysWait() { return ringCount > 0 || laterHead < later.length; }

  function wake() {
    if (!wakeWait) return;
    var go = wakeWait;
    wakeWait = null;
    go();
  }

  function toRing(packed, when) {
    var at = (ringHead + ringCount) % KEY_BOUND;
    ring[at] = packed;
    ringTimes[at] = when;
    ++ringCount;
  }

  // Text typed without a key of its own (a paste, a composition): each
  // UTF-16 unit as the console reports a typed character; line ends are
  // Enter. Moved into the ring as far as it has room.
  function textToRing(item) {
    var text = item.text, i = item.at;
    for (; i < text.length && ringCount < KEY_BOUND; ++i) {
      var c = text.charCodeAt(i);
      if (c === 13 && text.charCodeAt(i + 1) === 10) ++i;
      if (c === 13 || c === 10) toRing(pack(VK_RETURN, 13, 0), item.when);
      else if (c === 9) toRing(pack(VK_TAB, 9, 0), item.when);
      else toRing(pack(0, c, 0), item.when);
    }
    item.at = i;
    return i >= text.length;
  }

  function refillRing() {
    while (laterHead < later.length && ringCount < KEY_BOUND) {
      var item = later[laterHead];
      if (item.text !== undefined) {
        if (!textToRing(item)) return;
      } else toRing(item.packed, item.when);
      later[laterHead++] = null;
    }
    if (laterHead === later.length) {
      later = [];
      laterHead = 0;
    } else if (laterHead > 1024 && laterHead * 2 > later.length) {
      later = later.slice(laterHead);
      laterHead = 0;
    }
  }

  function queue(packed, when) {
    if (!running) return;
    if (ringCount < KEY_BOUND && laterHead === later.length) toRing(packed, when);
    else later.push({ packed: packed, when: when });
    wake();
  }

  function typeText(text, when) {
    if (!running || !text) return;
    later.push({ text: text, at: 0, when: when });
    refillRing();
    wake();
  }

  function discardKeys() {
    ringHead = ringCount = 0;
    later = [];
    laterHead = 0;
  }

  // Ctrl+Break, and F10 where its trap is set, are heard when pressed, ahead
  // of the keys that wait (a paste, a replay under way), as a terminal's
  // interception hears them; with nothing waiting they are queued as any key.
  function heardAtOnce(packed) {
    if (wakeWait && !keysWait()) return false;
    return Module._pipehead_intercept_at_once(packed) > 0;
  }

  page.takeKeyEvent = function () {
    if (!ringCount) return -1;
    var packed = ring[ringHead], when = ringTimes[ringHead];
    ringHead = (ringHead + 1) % KEY_BOUND;
    --ringCount;
    if (laterHead < later.length) refillRing();
    if (shownFrom === null) shownFrom = when;
    ++keysTaken;
    return packed;
  };
  page.keyEventWaiting = keysWait;
  page.keyEventWaits = function () {
    tellNow(askedQuestion());
    keepAnswers(false);
    return new Promise(function (resolve) { wakeWait = resolve; });
  };

  // A task of its own for the page (its keys, its paint) while the program
  // works through waiting keys or a replay: a message to itself, which no
  // timer's clamp delays.
  var yieldChannel = new MessageChannel(), yieldDone = null;
  yieldChannel.port1.onmessage = function () {
    var go = yieldDone;
    yieldDone = null;
    if (go) go();
  };
  page.yieldToPage = function () {
    return new Promise(function (resolve) {
      yieldDone = resolve;
      yieldChannel.port2.postMessage(0);
    });
  };

  // The keys the browser keeps: developer tools, zoom, full screen, reload,
  // find, print, save, the address bar, paste (Ctrl+Shift+V), copy
  // (Ctrl+C and Ctrl+Insert) while text is selected, and every Cmd chord on
  // a Mac.
  function browserKeeps(e) {
    if (e.metaKey) return true;
    if (/^F(5|11|12)$/.test(e.code)) return true;
    if (e.ctrlKey && e.shiftKey && /^Key[VIJC]$/.test(e.code)) return true;
    if (e.ctrlKey && !e.altKey && /^(Key[FPSRL]|Equal|Minus|Digit0|NumpadAdd|NumpadSubtract|Numpad0)$/.test(e.code))
      return true;
    if (e.ctrlKey && !e.altKey && (e.code === 'KeyC' || e.code === 'Insert') && String(window.getSelection()))
      return true;
    return false;
  }

  // Whether the keys go to the program: the focus is on the screen (its
  // text area, or nothing after a click on the page), not on a button.
  function screenHasKeys() {
    var a = document.activeElement;
    return !a || a === inputEl || a === document.body;
  }

  // Tab moves the focus, as on any page, where the program has no use for
  // it: out of the screen by Shift+Tab always and by Tab in an empty entry,
  // into it from nowhere (after a click on the page).
  function tabLeaves(e) {
    if (e.key !== 'Tab' || e.ctrlKey || e.altKey) return false;
    return e.shiftKey || document.activeElement !== inputEl ||
           (!keysWait() && Module._pipehead_entry_empty() > 0);
  }

  // The character the console reports with a key down: the key's own, a
  // control code with Ctrl, 0 for a key that types nothing.
  function keyCharacter(e, altGr) {
    switch (e.keyCode) {
      case VK_RETURN: return 13;
      case VK_BACK: return 8;
      case VK_TAB: return 9;
      case 0x1b: return 27;
    }
    if (e.key.length !== 1 && !(e.key.length === 2 && e.key.codePointAt(0) > 0xffff)) return 0;
    var c = e.key.charCodeAt(0);
    if (e.ctrlKey && !e.altKey && !altGr) {
      if (/^Key[A-Z]$/.test(e.code)) return e.code.charCodeAt(3) - 64;
      return CTRL_CHAR[e.key] || 0;
    }
    return c;
  }

  function onKeyDown(e) {
    if (!running || e.isComposing || e.keyCode === 229 || !screenHasKeys() || browserKeeps(e) || tabLeaves(e)) return;
    var when = performance.now();
    // A character the program cannot hold is not typed elsewhere either.
    if (offerKey(packKeyEvent(e), when) || e.key.length === 1) e.preventDefault();
  }

  // A key event from the keyboard or a touch key, for the program: whether
  // it takes it.
  function offerKey(packed, when) {
    if (!takesKey(packed)) return false;
    if (!heardAtOnce(packed)) queue(packed, when);
    return true;
  }

  // A key down as a console key event.
  function packKeyEvent(e) {
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    var state = 0;
    if (altGr) state |= RIGHT_ALT | LEFT_CTRL;
    else {
      if (e.ctrlKey) state |= LEFT_CTRL;
      if (e.altKey) state |= LEFT_ALT;
    }
    if (e.shiftKey) state |= SHIFT;
    if (ENHANCED_CODES[e.code]) state |= ENHANCED;
    var vk = e.keyCode;
    // Ctrl+Pause is Ctrl+Break; some systems send it as the Cancel key.
    if (e.key === 'Cancel' || (e.code === 'Pause' && e.ctrlKey)) vk = VK_CANCEL;
    return pack(vk, keyCharacter(e, altGr), state, SCAN[e.code]);
  }

  // The keys of a touch screen's row (page.html), as the keyboard's would be.
  var TOUCH_KEYS = {
    Enter: [13, 'Enter', 'Enter'], Backspace: [8, 'Backspace', 'Backspace'], Escape: [27, 'Escape', 'Escape'],
    F10: [121, 'F10', 'F10'], Break: [3, 'Cancel', 'Pause', true], y: [89, 'y', 'KeyY'], n: [78, 'n', 'KeyN'],
    '.': [190, '.', 'Period'], '-': [189, '-', 'Minus']
  };

  function setUpTouchKeys() {
    var row = document.getElementById('touch');
    // The focus stays where it is, and with it a touch screen's own keyboard.
    row.addEventListener('mousedown', function (e) { e.preventDefault(); });
    row.addEventListener('click', function (e) {
      var k = e.target.closest('button') && TOUCH_KEYS[e.target.closest('button').dataset.key];
      if (!k || !running) return;
      offerKey(packKeyEvent({ keyCode: k[0], key: k[1], code: k[2], ctrlKey: !!k[3] }), performance.now());
    });
  }

  // --- the screen ---

  var rowsEl = [], shadow = new Uint8Array(ROWS * COLS * 2), glyphs = [];
  var screenEl, cursorEl, liveEl, inputEl, statusEl, againEl;
  var cellW = 10, cellH = 20;
  var cursorRow = 1, cursorCol = 1, cursorShown = false;

  function escapeHtml(s) {
    return s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  function rowHtml(cells, base) {
    var html = '', run = '', attr = -1;
    for (var c = 0; c < COLS; ++c) {
      var a = cells[base + 2 * c + 1];
      if (a !== attr) {
        if (run) html += '<span class="' + attrClass(attr) + '">' + run + '</span>';
        run = '';
        attr = a;
      }
      run += glyphs[cells[base + 2 * c]];
    }
    return html + '<span class="' + attrClass(attr) + '">' + run + '</span>';
  }

  function attrClass(a) {
    return 'f' + (a & 15) + ' k' + ((a >> 4) & 7) + (a & 0x80 ? ' b' : '');
  }

  page.paint = function (ptr, row, col, cursorVisible) {
    var cells = HEAPU8.subarray(ptr, ptr + ROWS * COLS * 2);
    for (var r = 0; r < ROWS; ++r) {
      var base = r * COLS * 2, same = true;
      for (var i = base; i < base + COLS * 2; ++i)
        if (cells[i] !== shadow[i]) { same = false; break; }
      if (same) continue;
      shadow.set(cells.subarray(base, base + COLS * 2), base);
      rowsEl[r].innerHTML = rowHtml(cells, base);
    }
    cursorRow = row;
    cursorCol = col;
    cursorShown = !!cursorVisible;
    placeCursor();
    if (overflows) keepCursorInView();
    var now = performance.now();
    if (window.pipehead.helpDrawnAt === null) window.pipehead.helpDrawnAt = now;
    if (shownFrom !== null) {
      var from = shownFrom;
      window.pipehead.keyTimes.push(now - from);
      requestAnimationFrame(function () { window.pipehead.frameTimes.push(performance.now() - from); });
      shownFrom = null;
    }
  };

  // --- read aloud: what a person reads, to the polite live region ---
  //
  // The questions (each once: not again when the program waits at the same
  // one without a key taken since), and at the run's moments (page.moment,
  // which the program calls as each is reached) the results a person reads
  // then: a section's once they are complete (the values the input column
  // works out, then the output column, rows 4 to 12); the totals (the right
  // half of rows 13 to 15), the pumping power (to row 21), each re-estimate
  // (rows 22 and 23); at the end, an error report's text, what its number
  // means, and every cause the user's guide lists for the report
  // (guideReports, made from the guide by the build). Each is told once, in
  // reading order, when the program next waits for a key or ends; a replay's
  // or a paste's pile up until then, and only the last TOLD_MOST lines of
  // them are told.
  var TOLD_MOST = 200;
  var MOMENT_SECTION_STARTS = 0, MOMENT_SECTION_COMPLETE = 1, MOMENT_TOTALS_SHOWN = 2;
  // What waits to be told: texts, and the screens of moments ({cells, rows
  // of the right half to tell}), made into texts only when told.
  var toTell = [];
  var powerTold = false;  // the pumping power of this calculation
  var plainGlyphs = [];   // the text of each character code

  function tell(text) {
    toTell.push(text);
    if (toTell.length > 2 * TOLD_MOST) toTell = toTell.slice(-TOLD_MOST);
  }

  page.moment = function (kind, ptr) {
    if (kind === MOMENT_SECTION_STARTS) {
      powerTold = false;
      return;
    }
    var shot = { cells: HEAPU8.slice(ptr, ptr + ROWS * COLS * 2), left: false, from: 3, to: 12 };
    if (kind === MOMENT_SECTION_COMPLETE) shot.left = true;
    else if (kind === MOMENT_TOTALS_SHOWN) {
      shot.from = 12;  // the totals, rows 13 to 15
      shot.to = 15;
    } else {
      // Then the first time in a calculation the pumping power (rows 16 to
      // 21), each time after that the re-estimate (rows 22 and 23).
      shot.from = powerTold ? 21 : 15;
      shot.to = powerTold ? 23 : 21;
      powerTold = true;
    }
    tell(shot);
  };

  // The texts of a moment's screen: the values the input column works out
  // (an "=" and no "?"), for a section; the right half of its rows.
  function shotTexts(shot) {
    function half(r, from, to) {
      var text = '';
      for (var c = from; c < to; ++c) text += plainGlyphs[shot.cells[(r * COLS + c) * 2]];
      return text.trim();
    }
    var texts = [], r, t;
    if (shot.left)
      for (r = 3; r < 16; ++r)
        if (/=/.test(t = half(r, 0, 39)) && !/\?/.test(t)) texts.push(t);
    for (r = shot.from; r < shot.to; ++r)
      if ((t = half(r, 39, COLS)) && !/^-+$/.test(t)) texts.push(t);
    return texts;
  }

  function tellErrorReport() {
    var report = /Error (\d+) at pgm-ctr: \d+/.exec(UTF8ToString(Module._pipehead_screen_text()));
    if (!report) return;
    var guide = Module.guideReports;
    tell(report[0]);
    if (guide.meanings[report[1]]) tell('Error ' + report[1] + ': ' + guide.meanings[report[1]] + '.');
    (guide.causes[report[0]] || []).forEach(tell);
  }

  var keysTaken = 0;     // key events the program has taken
  var lastAsked = null;  // the question told last, and keysTaken then

  // What waits to be told, and `question`, at once, each in an element of its
  // own (so the same words twice are told twice).
  function tellNow(question) {
    var asked = question && question + '\n' + keysTaken;
    if (question && asked !== lastAsked) toTell.push(question);
    if (!toTell.length) return;
    lastAsked = asked;
    var told = [];
    toTell.forEach(function (item) { told = told.concat(typeof item === 'string' ? [item] : shotTexts(item)); });
    toTell = [];
    liveEl.textContent = '';
    told.slice(-TOLD_MOST).forEach(function (text) {
      var line = document.createElement('div');
      line.textContent = text;
      liveEl.appendChild(line);
    });
  }

  // A question: the row up to the cursor when the program waits right after
  // a prompt's "? ".
  function askedQuestion() {
    if (!cursorShown) return '';
    var text = rowsEl[cursorRow - 1].textContent.slice(0, cursorCol - 1);
    return /\? $/.test(text) ? text.trim() : '';
  }

  // The fit: cells of whole device pixels, as large as the window allows
  // with the rest of the page below them, never under MIN_CELL CSS px wide
  // (the page scrolls instead). A zoom is a resize that changes the device
  // pixel ratio: the screen keeps its size in CSS px, so it grows and
  // shrinks with the page's other text.
  var MIN_CELL = 8;
  var fitRatio = 1, advancePerPx = 0.6, overflows = false;

  function onResize() {
    var ratio = window.devicePixelRatio || 1;
    if (ratio !== fitRatio) {
      fitRatio = ratio;
      placeCursor();
    } else fitToWindow();
    noteOverflow();
  }

  function noteOverflow() {
    overflows = document.body.getBoundingClientRect().height > window.innerHeight ||
                screenEl.offsetWidth > document.documentElement.clientWidth;
  }

  // The plot below the screen is not counted in the room: the page scrolls
  // down to it rather than shrinking the screen.
  function fitToWindow() {
    var figures = document.getElementById('figures');
    figures.style.display = 'none';
    fitScreenToWindow();
    figures.style.display = '';
  }

  function fitScreenToWindow() {
    fitRatio = window.devicePixelRatio || 1;
    var probe = document.createElement('span');
    probe.className = 'probe';
    probe.textContent = new Array(COLS + 1).join('M');
    screenEl.appendChild(probe);
    advancePerPx = probe.getBoundingClientRect().width / COLS / 100;
    screenEl.removeChild(probe);
    // The page without the screen: the height left, the width there is.
    setCellSize(0);
    var rest = document.body.getBoundingClientRect().height - screenEl.offsetHeight;
    var least = Math.ceil(MIN_CELL * fitRatio);
    var cell = Math.floor((document.documentElement.clientWidth - 16) / COLS * fitRatio);
    while (cell > least && rowHeight(cell) * ROWS > (window.innerHeight - rest) * fitRatio) --cell;
    setCellSize(Math.max(cell, least));
    // A scroll bar, or a line of buttons wrapped, takes what was counted on.
    while (cell > least && (document.body.getBoundingClientRect().height > window.innerHeight ||
                            screenEl.offsetWidth > document.documentElement.clientWidth))
      setCellSize(--cell);
  }

  // The height of a row of cells `cell` device px wide, in device px.
  function rowHeight(cell) {
    return Math.max(cell + 2 * fitRatio, Math.round(fontPx(cell) * 1.25 * fitRatio));
  }

  // The font size in CSS px whose advance fits a cell `cell` device px wide.
  function fontPx(cell) { return Math.floor(cell / fitRatio / advancePerPx * 2) / 2; }

  function setCellSize(cell) {
    cellW = cell / fitRatio;
    cellH = rowHeight(cell) / fitRatio;
    screenEl.style.fontSize = fontPx(cell) + 'px';
    screenEl.style.letterSpacing = cellW - advancePerPx * fontPx(cell) + 'px';
    screenEl.style.width = cellW * COLS + 'px';
    screenEl.style.height = cellH * ROWS + 'px';
    screenEl.style.lineHeight = cellH + 'px';
    for (var r = 0; r < ROWS; ++r) rowsEl[r].style.height = cellH + 'px';
    placeCursor();
  }

  // The cursor on its cell, an underline of an eighth of the cell's height;
  // shown while the program shows it and takes the keys.
  function placeCursor() {
    cursorEl.style.display = cursorShown && running && screenHasKeys() ? 'block' : 'none';
    cursorEl.style.left = (cursorCol - 1) * cellW + 'px';
    cursorEl.style.top = (cursorRow - 1) * cellH + 'px';
    cursorEl.style.width = cellW + 'px';
    cursorEl.style.height = cellH * 0.92 + 'px';
    cursorEl.style.borderBottomWidth = Math.max(1, Math.round(cellH * 0.12 * fitRatio)) / fitRatio + 'px';
  }

  // Where the screen is larger than the window: a cursor out of view is
  // brought to the middle of it, with what is around it.
  function keepCursorInView() {
    if (cursorEl.style.display !== 'block') return;
    var r = cursorEl.getBoundingClientRect();
    if (r.left < 0 || r.top < 0 || r.right > document.documentElement.clientWidth || r.bottom > window.innerHeight)
      cursorEl.scrollIntoView({ block: 'center', inline: 'center' });
  }

  // The focus to the screen's keys, the page left where it is scrolled.
  function focusScreen() { inputEl.focus({ preventScroll: true }); }

  // --- the end of a run, a new one, and the files of a run ---

  var nextRun = null;      // resolves the program's wait for a new run
  var replayNext = false;  // the new run replays the loaded answers
  var abandoned = false;   // the run on was left for a new one
  var ended = false, status = null, messages = [];

  page.programEnded = function (code) {
    running = false;
    placeCursor();
    ended = true;
    status = code;
    discardKeys();
    keepAnswers(true);
    if (code === 5 || code === 6 || code === 11) tellErrorReport();
    tellNow('');
    var what = code === 0 ? 'The program has ended.'
             : code === 5 || code === 6 || code === 11 ? 'The program has ended with error ' + code + '.'
             : 'The program has ended with status ' + code + '.';
    statusEl.textContent = [what].concat(messages).join(' ');
    againEl.hidden = false;
    // The focus goes to the words of the end, not to "Start again": an Enter
    // or a blank typed on after the end would press it and wipe the last
    // screen and the record. Tab reaches the button.
    statusEl.focus();
  };

  page.runAbandoned = function () { return abandoned; };

  // The program waits for a new run: now, when one was asked for already.
  page.nextRunAsked = function () {
    return new Promise(function (resolve) {
      nextRun = resolve;
      if (abandoned) startRun();
    });
  };

  function startRun() {
    if (!nextRun) return;
    var go = nextRun;
    nextRun = null;
    var replay = replayNext;
    replayNext = false;
    abandoned = false;
    ended = false;
    status = null;
    messages = [];
    running = true;
    keepingStartsAgain();
    toTell = [];
    powerTold = false;
    againEl.hidden = true;
    statusEl.textContent = '';
    focusScreen();
    go(replay ? 1 : 0);
  }

  // Answers for the next run to replay (a loaded file's bytes, or a kept
  // run's or a link's text), under `name`, which a message about them then
  // names; a run that is on ends first.
  function replayAnswers(name, data) {
    // A text as a file's bytes, bounded as a loaded file is (see loadAnswers).
    if (typeof data === 'string')
      data = new TextEncoder().encode(data).subarray(0, Module._pipehead_most_replayed_bytes() + 1);
    try { FS.mkdir('/loaded'); } catch (e) { /* made by an earlier load */ }
    FS.chdir('/loaded');
    page.replayPath = name.replace(/[\/\x00-\x1f]/g, '_') || 'answers.txt';
    FS.writeFile(page.replayPath, data);
    replayNext = true;
    if (running) {
      abandoned = true;
      running = false;
      discardKeys();
      wake();
    } else startRun();
  }

  // "Load answers…": the file becomes the answers the next run replays.
  function loadAnswers(file) {
    var reader = new FileReader();
    reader.onload = function () { replayAnswers(file.name, new Uint8Array(reader.result)); };
    // No more than a replay reads, and one byte more: the program refuses a
    // larger file itself (status 2, and its message), and the page never
    // holds the rest of it.
    reader.readAsArrayBuffer(file.slice(0, Module._pipehead_most_replayed_bytes() + 1));
  }

  // --- the run kept between visits, and links with its answers ---
  //
  // The answers of a run are kept in the page's local storage (its own state
  // between runs, which the program has not), once it has one and again at
  // each wait for a key after another (so at each answer), and when the page
  // is left; with them, whether the run ended. A page opened again after a
  // run that did not end offers "Resume the last run", which replays them;
  // "Forget" clears them. "Copy link" gives the page's address with the
  // answers in its fragment, which a browser sends nowhere; opening such a
  // link replays them. Both replays are bounded as a loaded file is, by the
  // program, which reads them as one.

  var KEPT_KEY = 'pipehead.run:' + location.pathname;
  var LINK_START = '#answers=';
  var LINK_MOST = 2 * 1024 * 1024;  // the longest address Chromium opens
  // A page opened from a file has its path in its address, so in a link.
  var FILE_LINK_NOTE = 'A link to a file opens on this machine only.';
  var keptSize = 0;     // the size of this run's answers last kept (0: none yet)
  var keeping = true;   // false after Forget, or when storage refused them, until the next run
  var resumeEl, forgetEl, linkNoteEl;

  function storage() {
    try { return window.localStorage; } catch (e) { return null; }
  }

  // What is kept: {answers, ended}, or null (none, or not what this page keeps).
  function readKept() {
    var kept = null;
    try { kept = JSON.parse(storage().getItem(KEPT_KEY)); } catch (e) { /* none */ }
    return kept && typeof kept.answers === 'string' ? kept : null;
  }

  // An answers text with an answer in it (not only the header's line).
  function holdsAnswer(text) { return /\n[^#\n]/.test('\n' + text); }

  function keepAnswers(ended) {
    var store = storage();
    if (!store || !keeping) return;
    var size = Module._pipehead_answers_size();
    if (size === keptSize && !ended) return;
    var text = UTF8ToString(Module._pipehead_answers_text());
    if (!holdsAnswer(text)) return;
    try {
      store.setItem(KEPT_KEY, JSON.stringify({ answers: text, ended: !!ended }));
      keptSize = size;
      resumeEl.hidden = true;  // what it offered is this run's now
      forgetEl.disabled = false;
    } catch (e) {
      keeping = false;  // too many for the storage: none kept rather than old ones
      try { store.removeItem(KEPT_KEY); } catch (e2) { /* nothing to remove */ }
      forgetEl.disabled = true;
    }
  }

  function keepingStartsAgain() {
    keptSize = 0;
    keeping = true;
  }

  function forget() {
    try { storage().removeItem(KEPT_KEY); } catch (e) { /* nothing kept */ }
    keeping = false;
    resumeEl.hidden = true;
    forgetEl.disabled = true;
    if (!ended) focusScreen();
  }

  function resume() {
    var kept = readKept();
    resumeEl.hidden = true;
    if (kept && holdsAnswer(kept.answers)) replayAnswers('last-run', kept.answers);
  }

  function copyText(text) {
    if (navigator.clipboard && navigator.clipboard.writeText)
      return navigator.clipboard.writeText(text).then(function () { return true; },
                                                      function () { return copyByCommand(text); });
    return Promise.resolve(copyByCommand(text));
  }

  function copyByCommand(text) {
    var area = document.createElement('textarea');
    area.value = text;
    document.body.appendChild(area);
    area.select();
    var done = false;
    try { done = document.execCommand('copy'); } catch (e) { /* not allowed */ }
    document.body.removeChild(area);
    return done;
  }

  function copyLink() {
    var link = location.href.split('#')[0] + LINK_START +
               encodeURIComponent(UTF8ToString(Module._pipehead_answers_text()));
    var where = location.protocol === 'file:' ? FILE_LINK_NOTE : '';
    if (link.length > LINK_MOST) {
      linkNoteEl.textContent = 'Too many answers for a link: use Save answers. ' + where;
      return;
    }
    copyText(link).then(function (copied) {
      linkNoteEl.textContent = (copied ? 'Link copied. ' : 'The browser did not let the page copy. ') + where;
    });
    if (!ended) focusScreen();
  }

  // At the page's opening: a link's answers are replayed (the address then
  // loses them, so that a reload offers the run as it has gone on since); else
  // a kept run that did not end is offered.
  function openLinkOrOffer() {
    var kept = readKept();
    forgetEl.disabled = !kept;
    if (location.hash.indexOf(LINK_START) === 0) {
      var text = null;
      try { text = decodeURIComponent(location.hash.slice(LINK_START.length)); } catch (e) {
        linkNoteEl.textContent = 'The link\'s answers are cut short: nothing was replayed.';
      }
      try { history.replaceState(null, '', location.href.split('#')[0]); } catch (e) { /* kept as it is */ }
      if (text !== null) replayAnswers('link', text);
      return;
    }
    if (kept && !kept.ended && holdsAnswer(kept.answers)) resumeEl.hidden = false;
  }

  function setUpKeeping() {
    resumeEl = document.getElementById('resume');
    forgetEl = document.getElementById('forget');
    linkNoteEl = document.getElementById('link-note');
    // Said beside the button when a link is made, and by the button itself
    // to a pointer over it and to a screen reader (the row of buttons keeps
    // to one line where it can).
    if (location.protocol === 'file:') document.getElementById('copy-link').title = FILE_LINK_NOTE;
    resumeEl.addEventListener('click', resume);
    forgetEl.addEventListener('click', forget);
    document.getElementById('copy-link').addEventListener('click', copyLink);
    window.addEventListener('pagehide', function () { if (running) keepAnswers(false); });
  }

  // What the program tells on standard error (a failed write, answers that
  // do not fit) is shown when the run ends.
  Module.printErr = function (text) {
    messages.push(text);
    console.warn(text);
  };

  function save(kind, textOf) {
    var text = UTF8ToString(textOf());
    var d = new Date();
    function two(n) { return (n < 10 ? '0' : '') + n; }
    var name = 'pipehead-' + kind + '-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
               two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + '.txt';
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
    if (!ended) focusScreen();
  }

  // --- the run's report: the plot and its buttons ---

  var REPORT_JSON = 0, REPORT_CSV = 1, REPORT_SVG = 2;

  function reportText(kind) { return UTF8ToString(Module._pipehead_report_text(kind)); }

  // The system curve below the screen, drawn again at each moment (the
  // totals, each re-estimate); hidden until a calculation has its totals.
  function drawPlot() {
    var plot = document.getElementById('plot');
    var has = Module._pipehead_report_has_curve() !== 0;
    document.getElementById('save-plot').disabled = !has;
    if (!has) {
      plot.hidden = true;
      plot.textContent = '';
      return;
    }
    var svg = new DOMParser().parseFromString(reportText(REPORT_SVG), 'image/svg+xml').documentElement;
    plot.replaceChildren(document.importNode(svg, true));
    plot.hidden = false;
  }
  page.reportChanged = drawPlot;

  function saveReport(kind, ending, type) {
    var d = new Date();
    function two(n) { return (n < 10 ? '0' : '') + n; }
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([reportText(kind)], { type: type }));
    link.download = 'pipehead-report-' + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
                    two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds()) + ending;
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
    if (!ended) focusScreen();
  }

  function copyResults() {
    var said = document.getElementById('report-said');
    var done = function (words) { said.textContent = words; if (!ended) focusScreen(); };
    if (!navigator.clipboard) return done('The browser gives this page no clipboard.');
    navigator.clipboard.writeText(reportText(REPORT_CSV)).then(
      function () { done('The results are on the clipboard, as a table.'); },
      function () { done('The browser did not let the page write to the clipboard.'); });
  }

  function setUpReport() {
    document.getElementById('save-report').addEventListener('click', function () {
      saveReport(REPORT_JSON, '.json', 'application/json');
    });
    document.getElementById('save-table').addEventListener('click', function () {
      saveReport(REPORT_CSV, '.csv', 'text/csv;charset=utf-8');
    });
    document.getElementById('save-plot').addEventListener('click', function () {
      saveReport(REPORT_SVG, '.svg', 'image/svg+xml');
    });
    document.getElementById('copy-results').addEventListener('click', copyResults);
  }

  // --- set-up ---

  window.pipehead = {
    screenText: function () { return UTF8ToString(Module._pipehead_screen_text()); },
    idle: function () { return running && wakeWait !== null && !keysWait(); },
    ended: function () { return ended; },
    status: function () { return status; },
    helpDrawnAt: null,
    keyTimes: [],
    frameTimes: []
  };

  // "Copy screen": the 25 rows as text, as a headless run writes them.
  function setUpCopyScreen() {
    var button = document.getElementById('copy-screen');
    button.addEventListener('click', function () {
      var text = window.pipehead.screenText();
      function copied() {
        button.textContent = 'Copied';
        setTimeout(function () { button.textContent = 'Copy screen'; }, 1500);
        if (running) focusScreen();
      }
      function byCommand() {
        var copy = function (e) {
          e.clipboardData.setData('text/plain', text);
          e.preventDefault();
        };
        document.addEventListener('copy', copy);
        document.execCommand('copy');
        document.removeEventListener('copy', copy);
        copied();
      }
      if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).then(copied, byCommand);
      else byCommand();
    });
  }

  function setUpPage() {
    screenEl = document.getElementById('screen');
    cursorEl = document.getElementById('cursor');
    liveEl = document.getElementById('live');
    inputEl = document.getElementById('keys');
    statusEl = document.getElementById('status');
    againEl = document.getElementById('again');
    for (var r = 0; r < ROWS; ++r) {
      var div = document.createElement('div');
      div.className = 'row';
      screenEl.insertBefore(div, cursorEl);
      rowsEl.push(div);
    }
    var css = '';
    for (var i = 0; i < 16; ++i) css += '.f' + i + '{color:' + PALETTE[i] + '}';
    for (i = 0; i < 8; ++i) css += '.k' + i + '{background:' + PALETTE[i] + '}';
    var style = document.createElement('style');
    style.textContent = css;
    document.head.appendChild(style);
    fitToWindow();
    noteOverflow();
    // Measured again once the fonts are in, should they come later.
    if (document.fonts) document.fonts.ready.then(function () { fitToWindow(); noteOverflow(); });
    window.addEventListener('resize', onResize);
    document.addEventListener('focusin', placeCursor);
    document.addEventListener('focusout', placeCursor);

    document.addEventListener('keydown', onKeyDown);
    // A paste anywhere on the page but a field of its own is typed.
    document.addEventListener('paste', function (e) {
      if (e.target !== inputEl && e.target.closest && e.target.closest('input, textarea')) return;
      e.preventDefault();
      if (running) typeText(e.clipboardData.getData('text/plain'), performance.now());
    });
    inputEl.addEventListener('compositionend', function (e) {
      if (running && e.data) typeText(e.data, performance.now());
      inputEl.value = '';
    });
    inputEl.addEventListener('beforeinput', function (e) {
      if (e.isComposing) return;
      e.preventDefault();
      if (!running) return;
      if (e.inputType === 'insertText' && e.data) typeText(e.data, performance.now());
      else if (e.inputType === 'deleteContentBackward') queue(pack(VK_BACK, 8, 0), performance.now());
      else if (e.inputType === 'insertLineBreak') queue(pack(VK_RETURN, 13, 0), performance.now());
    });
    document.addEventListener('mouseup', function (e) {
      if (!window.getSelection().toString() && !ended && !e.target.closest('#touch')) focusScreen();
    });
    setUpTouchKeys();
    setUpCopyScreen();
    againEl.addEventListener('click', startRun);
    document.getElementById('save-record').addEventListener('click', function () {
      save('record', Module._pipehead_record_text);
    });
    document.getElementById('save-answers').addEventListener('click', function () {
      save('answers', Module._pipehead_answers_text);
    });
    var picker = document.getElementById('answers-file');
    document.getElementById('load-answers').addEventListener('click', function () { picker.click(); });
    picker.addEventListener('change', function () {
      if (picker.files.length) loadAnswers(picker.files[0]);
      picker.value = '';
    });
    setUpKeeping();
    setUpReport();
    focusScreen();
  }

  Module.preRun = [setUpPage];
  Module.onRuntimeInitialized = function () {
    for (var code = 0; code < 256; ++code) {
      plainGlyphs.push(UTF8ToString(Module._pipehead_glyph(code)));
      glyphs.push(escapeHtml(plainGlyphs[code]));
    }
    running = true;
    // Once the program waits at its help screen.
    setTimeout(openLinkOrOffer, 0);
  };
})();
