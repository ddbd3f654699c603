// The page's side of the browser build, joined to the program's JavaScript by the linker
// (--pre-js). It keeps the data folder in the browser's storage, starts sound at the first
// gesture, tells the game when the page is hidden, and sends the program's output to the
// console: lines of errors as errors, the rest as information.
(function () {
  'use strict';
  // The data folder; web_window.cpp names the same one.
  var DATA_DIR = '/vorlix';
  var storage = { ready: false, working: true, busy: false, again: false, stored: 0, failed: 0 };
  Module['vorlixStorage'] = storage;

  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) {
    if (/^error: /.test(text)) console.error(text); else console.info(text);
  };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    addRunDependency('vorlix-storage');
    // Read what the browser kept before the program starts and reads its preferences.
    FS.syncfs(true, function (err) {
      if (err) {
        storage.working = false;
        console.warn('vorlix: this browser keeps no data for the page (' + err +
                     '); the preferences last until it closes');
      }
      storage.ready = true;
      removeRunDependency('vorlix-storage');
    });
  });

  // After each write of the data folder: one copy at a time, and one more after it when
  // something was written meanwhile.
  Module['vorlixStore'] = function () {
    if (!storage.ready || !storage.working) return;
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    FS.syncfs(false, function (err) {
      storage.busy = false;
      if (err) {
        storage.failed++;
        console.warn('vorlix: could not keep the data folder in the browser (' + err + ')');
      } else {
        storage.stored++;
      }
      if (storage.again) {
        storage.again = false;
        Module['vorlixStore']();
      }
    });
  };

  // A file of the data folder as text, or null (for the browser test and for curious
  // visitors at the console).
  Module['vorlixReadData'] = function (name) {
    try {
      return FS.readFile(DATA_DIR + '/' + name, { encoding: 'utf8' });
    } catch (e) {
      return null;
    }
  };

  // The names in the data folder (for the browser test: an address must make none).
  Module['vorlixListData'] = function () {
    try {
      return FS.readdir(DATA_DIR).filter(function (n) { return n !== '.' && n !== '..'; }).sort();
    } catch (e) {
      return null;
    }
  };

  function running() {
    return typeof Module['_vorlix_web_gesture'] === 'function' && runtimeInitialized;
  }

  // Sound may start only inside a gesture's own event, so the program is called from here.
  var gestureEvents = ['touchend', 'mousedown', 'keydown', 'pointerup'];
  function onGesture() {
    if (!running() || !Module['_vorlix_web_gesture']()) return;
    gestureEvents.forEach(function (type) { window.removeEventListener(type, onGesture, true); });
  }
  gestureEvents.forEach(function (type) { window.addEventListener(type, onGesture, true); });

  // Hidden (another tab, the home screen, a closing page): written now, while the page runs.
  function onHide() {
    if (running()) Module['_vorlix_web_hide']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') onHide();
  });
  window.addEventListener('pagehide', onHide);
})();
