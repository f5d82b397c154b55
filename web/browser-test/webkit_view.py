# A bare WebKitGTK view, with no browser around it and no automation: it
# loads one page in a window of the size given and answers the page's own
# file chooser with the files it was last told, as a person's choice. For
# what MiniBrowser under WebDriver cannot do: a window 320 px wide, and files
# picked through the chooser that a click on the page's input opens.
#
#   python3 webkit_view.py URL WIDTH HEIGHT
#
# It reads one request a line, in JSON, and answers each with one line:
#   {"pick": {"files": [PATH...], "at": [X, Y]}}
#                           a click of the first button at X, Y of the page,
#                           answered once the chooser it opens is answered
#                           with the files, or {"error": ...} if none opens
#   {"script": TEXT}        TEXT run in the page: {"value": ...} or {"error": ...}
#   {"snapshot": PATH}      the page as shown, written to PATH as PNG
# and says {"loaded": true} once the page has first loaded. It ends with its
# input, and with status 1 if the page's process ends.

import json
import os
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
# The snapshot is a cairo surface, which the bindings hand over through
# python3-gi-cairo.
gi.require_foreign('cairo')
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

url, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# A click that should open the chooser and does not within this long fails.
CHOOSER_WAIT_MS = 10000
# The files of the pick going on, and its timer.
picking = None
window = Gtk.Window()
window.set_default_size(width, height)
view = WebKit2.WebView()
window.add(view)


def answer(message):
    sys.stdout.write(json.dumps(message) + '\n')
    sys.stdout.flush()


def choose(_view, request):
    global picking
    if picking is None:
        request.cancel()
        return True
    files, timer = picking
    picking = None
    GLib.source_remove(timer)
    request.select_files(files)
    answer({'value': None})
    return True


def no_chooser():
    global picking
    picking = None
    answer({'error': f'the click opened no file chooser within {CHOOSER_WAIT_MS} ms'})
    return False


first_load = True


def loaded(_view, event):
    global first_load
    if event == WebKit2.LoadEvent.FINISHED and first_load:
        first_load = False
        answer({'loaded': True})


status = 0


def process_ended(_view, reason):
    global status
    sys.stderr.write(f'webkit_view.py: the page\'s web process ended ({reason.value_nick})\n')
    status = 1
    Gtk.main_quit()


def evaluated(source, result, _data):
    try:
        value = source.evaluate_javascript_finish(result)
        answer({'value': None if value.is_undefined() else json.loads(value.to_json(0))})
    except GLib.Error as error:
        answer({'error': error.message})
    except Exception as error:  # noqa: BLE001 - any failure is the request's answer
        answer({'error': repr(error)})


def snapshot_taken(source, result, path):
    try:
        source.get_snapshot_finish(result).write_to_png(path)
        answer({'value': None})
    except GLib.Error as error:
        answer({'error': error.message})
    except Exception as error:  # noqa: BLE001 - any failure is the request's answer
        answer({'error': repr(error)})


# The press and the release that a mouse's click gives the view.
def click(x, y):
    pointer = Gdk.Display.get_default().get_default_seat().get_pointer()
    for kind in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
        event = Gdk.Event.new(kind)
        event.button.window = view.get_window()
        event.button.send_event = True
        event.button.x = float(x)
        event.button.y = float(y)
        event.button.button = 1
        event.button.time = Gtk.get_current_event_time()
        event.set_device(pointer)
        view.event(event)


def handle(asked):
    global picking
    if 'pick' in asked:
        picking = (asked['pick']['files'], GLib.timeout_add(CHOOSER_WAIT_MS, no_chooser))
        click(*asked['pick']['at'])
    elif 'script' in asked:
        view.evaluate_javascript(asked['script'], -1, None, None, None, evaluated, None)
    elif 'snapshot' in asked:
        view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, snapshot_taken,
                          asked['snapshot'])


# Read from the descriptor itself, not through Python's buffered stdin,
# which would keep a second line that came with the first out of sight of
# the watch, unanswered.
unread = b''


def request(_channel, _condition):
    global unread
    chunk = os.read(sys.stdin.fileno(), 1 << 16)
    if not chunk:
        Gtk.main_quit()
        return False
    unread += chunk
    *lines, unread = unread.split(b'\n')
    for line in lines:
        handle(json.loads(line))
    return True


view.connect('run-file-chooser', choose)
view.connect('load-changed', loaded)
view.connect('web-process-terminated', process_ended)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, request)
window.show_all()
view.load_uri(url)
Gtk.main()
sys.exit(status)
