// The sample's page script. It reaches the host only through window.nativeapp, whose
// members a page of a web view receives (registration answer 1), and it offers the host
// two functions of its own: hostSays (called through callJSMethod) and invokeMethod
// (called by the library when the caption is pressed, and by invokedJSMethod).
var themes = [
  { name: 'blue', caption: '#1f3a5f', button: '#2f5d8a' },
  { name: 'green', caption: '#24502c', button: '#3a7a46' },
  { name: 'plum', caption: '#4f2546', button: '#7a3a6c' }
];
var theme = 0;
var visits = 0;
var profileFile = '';
var frameEvents = 0;

function $(id) { return document.getElementById(id); }
function has(name) { return window.nativeapp && typeof nativeapp[name] === 'function'; }

// Every question to the host goes through one module name; the host answers by method.
function askHost(method, params) {
  if (!has('invokeMethod')) return '';
  return nativeapp.invokeMethod('sample', method, params || '', 0);
}

function centre(id) {
  var r = $(id).getBoundingClientRect();
  return id + '.at=' + Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2);
}

function applyTheme() {
  var t = themes[theme];
  $('caption').style.background = t.caption;
  var buttons = ['greet', 'theme', 'control'];
  for (var i = 0; i < buttons.length; ++i) $(buttons[i]).style.background = t.button;
  $('theme').textContent = 'Theme: ' + t.name;
}

function showVisits() {
  $('visits').textContent = 'Started ' + visits + ' time(s); theme kept in ' + profileFile.split('\\').pop();
}

function start() {
  if (!has('getPrivateProfileInt')) {
    $('visits').textContent = 'nativeapp is not available in this page.';
    return;
  }
  // The host names the profile file: it lives in the host's data folder.
  profileFile = askHost('profileFile');
  visits = nativeapp.getPrivateProfileInt('sample', 'visits', 0, profileFile) + 1;
  nativeapp.writePrivateProfileString('sample', 'visits', String(visits), profileFile);
  theme = nativeapp.getPrivateProfileInt('sample', 'theme', 0, profileFile) % themes.length;
  applyTheme();
  showVisits();
  nativeapp.addFrameStateChanged('news');
  askHost('ready', 'visits=' + visits + ';theme=' + themes[theme].name + ';size=' + nativeapp.window_w + 'x' +
          nativeapp.window_h + ';' + [centre('greet'), centre('theme'), centre('control'), centre('close'),
          centre('grip')].join(';'));
}

$('greet').addEventListener('click', function () {
  var answer = askHost('greet', 'visit ' + visits);
  $('answer').textContent = answer ? 'Host: ' + answer : 'The host gave no answer.';
});

$('theme').addEventListener('click', function () {
  theme = (theme + 1) % themes.length;
  if (has('writePrivateProfileString'))
    nativeapp.writePrivateProfileString('sample', 'theme', String(theme), profileFile);
  applyTheme();
  askHost('theme', themes[theme].name);
});

$('control').addEventListener('click', function () {
  var answer = askHost('openControl');
  $('hostsaid').textContent = answer || 'The host did not open its window.';
});

$('close').addEventListener('click', function () {
  if (has('closeWindow')) nativeapp.closeWindow();
});

// The host calls this through callJSMethod; the text it returns goes back to the host.
function hostSays(text) {
  $('grip').textContent = 'drag here';
  $('hostsaid').textContent = 'Host said: ' + text;
  return 'page (theme ' + themes[theme].name + ', visit ' + visits + ') read: ' + text;
}

// The library calls window.invokeMethod('UI', 'NCMouseDown', '', true) when the host's
// hit test finds the caption under the mouse; the host's invokedJSMethod lands here too.
window.invokeMethod = function (module, method, params, flag) {
  if (module === 'UI' && method === 'NCMouseDown') {
    $('grip').textContent = 'dragging';
    return 'caption';
  }
  $('hostsaid').textContent = 'Host invoked ' + module + '.' + method + '(' + params + ')';
  return 'done';
};

// Load events of the child frame named "news" (watched in start()).
function _onFrameStateChanged(ev) {
  frameEvents += 1;
  $('frames').textContent = 'Frame "' + ev.frameid + '": event ' + frameEvents + ', state ' + ev.state +
                            (ev.resloaded ? ', loaded' : '');
}

start();
