// The page globals written in script over the natives of ScriptEnv. Evaluated once per
// frame; it receives the natives object and the global object and answers the hooks
// C++ calls (dispatch, dispatchWindow, fireTimer).
namespace yrq {
namespace page {

// Builds the page's script object model over the natives in N and installs it on the global G.
// Node wrappers sit in one table keyed by native id, so a node keeps its identity, listeners and
// style object between lookups. dispatchTo runs capture from the window down through the
// ancestors, then the target, then bubbles back up unless stopped; an exception in a listener goes
// to N.reportError and dispatch carries on. Timer ids come from N.addTimer while the callbacks
// stay in a script table, and fireTimer drops a one-shot entry before running it. C++ enters
// through the three returned functions.
extern const char kScriptPrelude[] = R"JS((function (N, G) {
'use strict';
var wrappers = {};
var styleNames = {
  left: 'left', top: 'top', width: 'width', height: 'height', position: 'position',
  display: 'display', color: 'color', background: 'background', backgroundColor: 'background-color',
  cursor: 'cursor', visibility: 'visibility', margin: 'margin', padding: 'padding', border: 'border',
  fontSize: 'font-size', fontWeight: 'font-weight'
};
var noBubble = { focus: 1, blur: 1, load: 1, mouseenter: 1, mouseleave: 1, DOMContentLoaded: 0 };

function hidden(o, k, v) { Object.defineProperty(o, k, { value: v, writable: true, enumerable: false }); }

function listenersOf(o) {
  if (!o.__listeners) hidden(o, '__listeners', []);
  return o.__listeners;
}
function addListener(type, fn, capture) {
  if (typeof fn !== 'function' && !(fn && typeof fn.handleEvent === 'function')) return;
  var l = listenersOf(this), c = !!(capture && (capture === true || capture.capture));
  for (var i = 0; i < l.length; i++) if (l[i].type === type && l[i].fn === fn && l[i].capture === c) return;
  l.push({ type: String(type), fn: fn, capture: c });
}
function removeListener(type, fn, capture) {
  var l = listenersOf(this), c = !!(capture && (capture === true || capture.capture));
  for (var i = 0; i < l.length; i++) if (l[i].type === type && l[i].fn === fn && l[i].capture === c) { l.splice(i, 1); return; }
}

function wrap(id) {
  if (id === undefined || id === null || id < 0) return null;
  var w = wrappers[id];
  if (w) return w;
  w = Object.create(N.tag(id) === '#text' ? TextProto : ElementProto);
  hidden(w, '__id', id);
  wrappers[id] = w;
  return w;
}
function wrapAll(ids) { var out = []; for (var i = 0; i < ids.length; i++) out.push(wrap(ids[i])); return out; }
function idOf(n) { if (!n || n.__id === undefined) throw new TypeError('not a node'); return n.__id; }

function makeStyle(id) {
  var s = {};
  Object.keys(styleNames).forEach(function (k) {
    Object.defineProperty(s, k, {
      get: function () { return N.style(id, styleNames[k]); },
      set: function (v) { N.setStyle(id, styleNames[k], v === null || v === undefined ? '' : String(v)); },
      enumerable: true
    });
  });
  Object.defineProperty(s, 'cssText', {
    get: function () { return N.getAttr(id, 'style') || ''; },
    set: function (v) { N.setAttr(id, 'style', String(v)); }
  });
  s.setProperty = function (k, v) { N.setStyle(id, String(k), String(v)); };
  s.getPropertyValue = function (k) { return N.style(id, String(k)); };
  s.removeProperty = function (k) { N.setStyle(id, String(k), ''); };
  return s;
}

function matches(id, sel) {
  sel = String(sel).trim();
  if (sel.charAt(0) === '#') return N.getAttr(id, 'id') === sel.slice(1);
  var tag = sel, cls = null, dot = sel.indexOf('.');
  if (dot >= 0) { tag = sel.slice(0, dot); cls = sel.slice(dot + 1); }
  if (tag && tag !== '*' && N.tag(id) !== tag.toLowerCase()) return false;
  if (cls !== null) return (' ' + (N.getAttr(id, 'class') || '') + ' ').indexOf(' ' + cls + ' ') >= 0;
  return true;
}
function queryAll(rootId, sel) {
  var out = [], ids = N.descendants(rootId);
  var parts = String(sel).split(',');
  for (var i = 0; i < ids.length; i++) {
    if (N.tag(ids[i]) === '#text') continue;
    for (var j = 0; j < parts.length; j++) {
      var last = parts[j].trim().split(/\s+/).pop();
      if (matches(ids[i], last)) { out.push(wrap(ids[i])); break; }
    }
  }
  return out;
}

var NodeProto = {
  addEventListener: addListener,
  removeEventListener: removeListener,
  dispatchEvent: function (ev) { return dispatchTo(idOf(this), ev); },
  appendChild: function (c) { N.append(idOf(this), idOf(c)); return c; },
  removeChild: function (c) { N.remove(idOf(this), idOf(c)); return c; },
  insertBefore: function (c, ref) { N.insertBefore(idOf(this), idOf(c), ref ? idOf(ref) : -1); return c; },
  contains: function (o) { for (var n = o; n; n = n.parentNode) if (n === this) return true; return false; }
};
Object.defineProperties(NodeProto, {
  parentNode: { get: function () { return wrap(N.parent(this.__id)); } },
  parentElement: { get: function () { return wrap(N.parent(this.__id)); } },
  childNodes: { get: function () { return wrapAll(N.children(this.__id, false)); } },
  firstChild: { get: function () { var c = N.children(this.__id, false); return c.length ? wrap(c[0]) : null; } },
  lastChild: { get: function () { var c = N.children(this.__id, false); return c.length ? wrap(c[c.length - 1]) : null; } },
  ownerDocument: { get: function () { return G.document; } },
  textContent: { get: function () { return N.text(this.__id); }, set: function (v) { N.setText(this.__id, String(v)); } },
  nodeName: { get: function () { var t = N.tag(this.__id); return t === '#text' ? t : t.toUpperCase(); } },
  nodeType: { get: function () { return N.tag(this.__id) === '#text' ? 3 : 1; } }
});

var TextProto = Object.create(NodeProto);
Object.defineProperty(TextProto, 'data', { get: function () { return N.text(this.__id); }, set: function (v) { N.setText(this.__id, String(v)); } });
Object.defineProperty(TextProto, 'nodeValue', Object.getOwnPropertyDescriptor(TextProto, 'data'));

var ElementProto = Object.create(NodeProto);
ElementProto.getAttribute = function (n) { return N.getAttr(this.__id, String(n).toLowerCase()); };
ElementProto.setAttribute = function (n, v) { N.setAttr(this.__id, String(n).toLowerCase(), String(v)); };
ElementProto.hasAttribute = function (n) { return N.getAttr(this.__id, String(n).toLowerCase()) !== null; };
ElementProto.removeAttribute = function (n) { N.removeAttr(this.__id, String(n).toLowerCase()); };
ElementProto.focus = function () { N.focus(this.__id); };
ElementProto.blur = function () { N.blur(this.__id); };
ElementProto.click = function () { dispatchTo(this.__id, { type: 'click', bubbles: true, cancelable: true, detail: 1 }); };
ElementProto.getElementsByTagName = function (t) { return queryAll(this.__id, t); };
ElementProto.querySelectorAll = function (s) { return queryAll(this.__id, s); };
ElementProto.querySelector = function (s) { return queryAll(this.__id, s)[0] || null; };
ElementProto.getBoundingClientRect = function () {
  var r = N.rect(this.__id);
  return { x: r[0], y: r[1], left: r[0], top: r[1], width: r[2], height: r[3], right: r[0] + r[2], bottom: r[1] + r[3] };
};
function attrProp(name) {
  return { get: function () { var v = N.getAttr(this.__id, name); return v === null ? '' : v; },
           set: function (v) { N.setAttr(this.__id, name, String(v)); } };
}
Object.defineProperties(ElementProto, {
  id: attrProp('id'), className: attrProp('class'), title: attrProp('title'), href: attrProp('href'),
  src: attrProp('src'), name: attrProp('name'), type: attrProp('type'), target: attrProp('target'),
  tagName: { get: function () { return N.tag(this.__id).toUpperCase(); } },
  innerText: Object.getOwnPropertyDescriptor(NodeProto, 'textContent'),
  innerHTML: { get: function () { return N.html(this.__id); }, set: function (v) { N.setHtml(this.__id, String(v)); } },
  value: { get: function () { return N.value(this.__id); }, set: function (v) { N.setValue(this.__id, String(v)); } },
  children: { get: function () { return wrapAll(N.children(this.__id, true)); } },
  style: { get: function () { if (!this.__style) hidden(this, '__style', makeStyle(this.__id)); return this.__style; } },
  offsetLeft: { get: function () { return N.rect(this.__id)[0]; } },
  offsetTop: { get: function () { return N.rect(this.__id)[1]; } },
  offsetWidth: { get: function () { return N.rect(this.__id)[2]; } },
  offsetHeight: { get: function () { return N.rect(this.__id)[3]; } },
  clientWidth: { get: function () { return N.rect(this.__id)[2]; } },
  clientHeight: { get: function () { return N.rect(this.__id)[3]; } },
  dataset: { get: function () {
    var id = this.__id;
    return new Proxy({}, {
      get: function (t, k) { var v = N.getAttr(id, 'data-' + String(k).replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); })); return v === null ? undefined : v; },
      set: function (t, k, v) { N.setAttr(id, 'data-' + String(k).replace(/[A-Z]/g, function (c) { return '-' + c.toLowerCase(); }), String(v)); return true; }
    });
  } }
});

function makeEvent(type, init) {
  var ev = {
    type: type, bubbles: !noBubble[type], cancelable: true, defaultPrevented: false,
    target: null, currentTarget: null, eventPhase: 0, timeStamp: N.perfNow(),
    clientX: 0, clientY: 0, screenX: 0, screenY: 0, pageX: 0, pageY: 0, offsetX: 0, offsetY: 0,
    button: 0, buttons: 0, detail: 0, keyCode: 0, which: 0, charCode: 0, key: '',
    ctrlKey: false, shiftKey: false, altKey: false, metaKey: false,
    deltaX: 0, deltaY: 0, deltaMode: 0, wheelDelta: 0, relatedTarget: null,
    preventDefault: function () { if (this.cancelable) this.defaultPrevented = true; },
    stopPropagation: function () { hidden(this, '__stop', true); },
    stopImmediatePropagation: function () { hidden(this, '__stop', true); hidden(this, '__stopNow', true); }
  };
  if (init) for (var k in init) if (Object.prototype.hasOwnProperty.call(init, k)) ev[k] = init[k];
  if (ev.which === 0) ev.which = ev.keyCode || ev.charCode || (type.indexOf('mouse') === 0 || type === 'click' ? ev.button + 1 : 0);
  if (ev.relatedTarget !== null && typeof ev.relatedTarget === 'number') ev.relatedTarget = wrap(ev.relatedTarget);
  return ev;
}

function handlerAttr(obj, id, type) {
  var f = obj['on' + type];
  if (typeof f === 'function') return f;
  if (id === undefined) return null;
  var code = N.getAttr(id, 'on' + type);
  if (code === null) return null;
  try { return new Function('event', code); } catch (e) { N.reportError(e); return null; }
}

function invoke(obj, ev, capture, id) {
  ev.currentTarget = obj;
  var l = listenersOf(obj).slice();
  for (var i = 0; i < l.length && !ev.__stopNow; i++) {
    if (l[i].type !== ev.type || (ev.eventPhase !== 2 && l[i].capture !== capture)) continue;
    try {
      if (typeof l[i].fn === 'function') l[i].fn.call(obj, ev); else l[i].fn.handleEvent(ev);
    } catch (e) { N.reportError(e); }
  }
  if (!capture && !ev.__stopNow) {
    var h = handlerAttr(obj, id, ev.type);
    if (h) {
      try { if (h.call(obj, ev) === false) ev.preventDefault(); } catch (e2) { N.reportError(e2); }
    }
  }
}

function dispatchTo(id, ev) {
  if (!ev.preventDefault) ev = makeEvent(ev.type, ev);
  var target = wrap(id), path = [];
  for (var n = N.parent(id); n >= 0; n = N.parent(n)) path.push(wrap(n));
  path.push(G.document);
  path.push(G);
  ev.target = target;
  ev.eventPhase = 1;
  for (var i = path.length - 1; i >= 0 && !ev.__stop; i--) invoke(path[i], ev, true, path[i].__id);
  ev.eventPhase = 2;
  if (!ev.__stop) invoke(target, ev, false, id);
  ev.eventPhase = 3;
  if (ev.bubbles) for (var j = 0; j < path.length && !ev.__stop; j++) {
    invoke(path[j], ev, false, path[j] === G ? undefined : path[j].__id);
    // <body onload=...> and friends stand for the window's handlers.
  }
  return !ev.defaultPrevented;
}

function dispatchWindow(type, init) {
  var ev = makeEvent(type, init);
  ev.target = G.document;
  ev.eventPhase = 2;
  if (type === 'DOMContentLoaded') { ev.bubbles = true; invoke(G.document, ev, false); }
  invoke(G, ev, false);
  if (type === 'load' || type === 'focus' || type === 'blur' || type === 'resize') {
    var body = N.bodyId();
    if (body >= 0 && typeof G['on' + type] !== 'function') {
      var h = handlerAttr({}, body, type);
      if (h) { try { h.call(G, ev); } catch (e) { N.reportError(e); } }
    }
  }
  return !ev.defaultPrevented;
}

// Timers.
var timers = {};
function addTimer(repeat, fn, delay, args) {
  if (typeof fn !== 'function') { var code = String(fn); fn = function () { (0, eval)(code); }; }
  var id = N.addTimer(Number(delay) || 0, repeat);
  timers[id] = { fn: fn, args: args, repeat: repeat };
  return id;
}
G.setTimeout = function (fn, delay) { return addTimer(false, fn, delay, Array.prototype.slice.call(arguments, 2)); };
G.setInterval = function (fn, delay) { return addTimer(true, fn, delay, Array.prototype.slice.call(arguments, 2)); };
G.clearTimeout = G.clearInterval = function (id) { if (timers[id]) { delete timers[id]; N.clearTimer(id); } };
G.requestAnimationFrame = function (fn) { return addTimer(false, function () { fn(N.perfNow()); }, 16, []); };
G.cancelAnimationFrame = G.clearTimeout;
function fireTimer(id) {
  var t = timers[id];
  if (!t) return;
  if (!t.repeat) delete timers[id];
  try { t.fn.apply(G, t.args); } catch (e) { N.reportError(e); }
}

// Window, document, location, history.
function parseUrl(u) {
  var m = /^([a-zA-Z][a-zA-Z0-9+.\-]*:)(\/\/([^\/?#]*))?([^?#]*)(\?[^#]*)?(#.*)?$/.exec(u) || [];
  var host = m[3] || '', colon = host.lastIndexOf(':');
  return { protocol: m[1] || '', host: host, hostname: colon >= 0 ? host.slice(0, colon) : host,
           port: colon >= 0 ? host.slice(colon + 1) : '', pathname: m[4] || '', search: m[5] || '', hash: m[6] || '' };
}
var location = {
  assign: function (u) { N.navigate(String(u)); },
  replace: function (u) { N.navigate(String(u)); },
  reload: function () { N.reload(); },
  toString: function () { return N.url(); }
};
Object.defineProperty(location, 'href', { get: function () { return N.url(); }, set: function (u) { N.navigate(String(u)); }, enumerable: true });
['protocol', 'host', 'hostname', 'port', 'pathname', 'search', 'hash'].forEach(function (k) {
  Object.defineProperty(location, k, { get: function () { return parseUrl(N.url())[k]; }, enumerable: true });
});
Object.defineProperty(location, 'origin', { get: function () { var p = parseUrl(N.url()); return p.protocol + '//' + p.host; } });

var history = {
  back: function () { N.history(-1); }, forward: function () { N.history(1); },
  go: function (n) { N.history(Number(n) || 0); }
};
Object.defineProperty(history, 'length', { get: function () { return N.historyLength(); } });

var document = Object.create(NodeProto);
hidden(document, '__id', undefined);
Object.defineProperties(document, {
  title: { get: function () { return N.title(); }, set: function (v) { N.setTitle(String(v)); } },
  cookie: { get: function () { return N.cookie(); }, set: function (v) { N.setCookie(String(v)); } },
  body: { get: function () { return wrap(N.bodyId()); } },
  head: { get: function () { return wrap(N.headId()); } },
  documentElement: { get: function () { return wrap(N.rootId()); } },
  activeElement: { get: function () { var f = N.activeId(); return wrap(f >= 0 ? f : N.bodyId()); } },
  readyState: { get: function () { return N.readyState(); } },
  URL: { get: function () { return N.url(); } },
  location: { get: function () { return location; }, set: function (u) { N.navigate(String(u)); } },
  nodeType: { value: 9 }, nodeName: { value: '#document' },
  parentNode: { value: null }, defaultView: { get: function () { return G; } }
});
document.getElementById = function (id) { return wrap(N.byId(String(id))); };
document.getElementsByTagName = function (t) { return queryAll(N.rootId(), t); };
document.querySelectorAll = function (s) { return queryAll(N.rootId(), s); };
document.querySelector = function (s) { return queryAll(N.rootId(), s)[0] || null; };
document.createElement = function (t) { return wrap(N.create(String(t).toLowerCase())); };
document.createTextNode = function (t) { return wrap(N.createText(String(t))); };
document.hasFocus = function () { return N.hasFocus(); };
document.elementFromPoint = function (x, y) { return wrap(N.elementAt(Number(x), Number(y))); };

var props = {
  window: G, self: G, top: G, parent: G, frames: [], document: document, location: location, history: history,
  navigator: { userAgent: 'Mozilla/5.0 (Windows NT 6.1) YRQ/1.0', language: 'en-US', platform: 'Win32', cookieEnabled: true },
  performance: { now: function () { return N.perfNow(); } },
  screen: { get width() { return N.screen()[0]; }, get height() { return N.screen()[1]; } },
  devicePixelRatio: 1
};
Object.keys(props).forEach(function (k) {
  Object.defineProperty(G, k, { value: props[k], writable: k !== 'window' && k !== 'document', enumerable: true, configurable: k !== 'window' && k !== 'document' });
});
Object.defineProperty(G, 'location', { get: function () { return location; }, set: function (u) { N.navigate(String(u)); }, enumerable: true });
Object.defineProperty(G, 'name', { get: function () { return N.frameName(); }, set: function () {}, enumerable: true });
Object.defineProperty(G, 'innerWidth', { get: function () { return N.viewport()[0]; }, enumerable: true });
Object.defineProperty(G, 'innerHeight', { get: function () { return N.viewport()[1]; }, enumerable: true });
G.addEventListener = addListener;
G.removeEventListener = removeListener;
G.dispatchEvent = function (ev) { return dispatchWindow(ev.type, ev); };
G.open = function (u, name, features) { N.open(u === undefined ? '' : String(u), name === undefined ? '' : String(name), features === undefined ? '' : String(features)); return null; };
G.close = function () { N.close(); };
G.alert = function (m) { N.dialog(0, m === undefined ? '' : String(m), ''); };
G.confirm = function (m) { return N.dialog(1, m === undefined ? '' : String(m), '') === true; };
G.prompt = function (m, d) { return N.dialog(2, m === undefined ? '' : String(m), d === undefined ? '' : String(d)); };
G.focus = function () {};
G.blur = function () {};
G.getComputedStyle = function (el) { return el.style; };
G.scrollTo = G.scrollBy = function () {};
G.console = N.console;
G.Event = G.CustomEvent = G.MouseEvent = G.KeyboardEvent = G.FocusEvent = G.WheelEvent =
  function (type, init) { var ev = makeEvent(String(type), init || {}); if (!init || !init.bubbles) ev.bubbles = false; return ev; };

return { dispatch: function (id, type, init) { return dispatchTo(id, makeEvent(type, init)); },
         dispatchWindow: dispatchWindow, fireTimer: fireTimer };
}))JS";

}  // namespace page
}  // namespace yrq
