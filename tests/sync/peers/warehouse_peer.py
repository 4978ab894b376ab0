# Test peer standing in for the statistics data warehouse:
#   python3 warehouse_peer.py <port> <scenario folder> <api key>
# Every request is appended to "<folder>/requests.jsonl" (method, path, query,
# body; a multipart upload as its content type and size).
# A request whose "ak" is not the key gets an unsuccessful envelope.
# Creations (POST) get ids counting up from 2^53 + 1, under the collection's
# key (venues -> venueId, ...); a document whose first text member holds
# "REFUSE" is refused with an item error. "&bulk=1" answers a list.
# The league (GET/PUT leagues/<id>) keeps its "externalModificationReference";
# the file "reference.txt" of the folder, when there, sets it at the start.
# Any other GET is answered with the file named by its path ("/" -> "_")
# + ".json" in the folder; a file holding "DROP" hangs up, "NOTJSON" answers
# text; none: an unsuccessful envelope. The file "drop-after.txt" (a number n)
# makes the peer hang up on every request after the n-th.
# Like a warehouse keyed on externalId, the peer holds every record it created
# and refuses to create one it holds (an item error "Duplicate: ..."): a record
# is known by its collection and its "externalId", a competition's record by
# its "competitorId", any other document by its whole content. What it
# creates is appended to "<folder>/stored.jsonl" (path, key), what it refuses
# as a duplicate to "<folder>/refused.jsonl". The file "drop-answer.txt"
# (a path fragment) makes the peer store the first creation whose path holds
# it (or the league's update, when it holds "PUT leagues/<id>") and then hang
# up without answering; the file is removed then. The file
# "hang.txt" (lines of a path fragment, or of a method, a blank and a whole
# path) makes the peer keep every request whose path holds one (or that is
# one) and never answer; "delay.txt" (a path fragment) answers such requests
# after a second. The file "short-answer.txt" (a path fragment) makes the
# answer of the first bulk creation whose path holds it leave out its first
# item (the record is stored all the same); the file is removed then. Every
# item of an answer carries the document's "externalId". A DELETE of a
# created venue, club, team, person, competition or match (<collection>/<id>)
# forgets it and is appended to "<folder>/deleted.jsonl" (path, key).
# A competition's records: POST competitions/<id>/records adds, PUT with
# "records" (a competition's whole list) replaces them all, PUT of one record
# changes it; "<folder>/records.json" shows the competitor ids held by
# competition after every change.
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qs

folder = sys.argv[2]
key = sys.argv[3]
state = {'next': 2 ** 53 + 1, 'count': 0, 'reference': '', 'held': set(), 'records': {}, 'byid': {}}
ref_file = os.path.join(folder, 'reference.txt')
if os.path.exists(ref_file):
    state['reference'] = open(ref_file).read().strip()

KEYS = {'venues': 'venueId', 'clubs': 'clubId', 'teams': 'teamId', 'persons': 'personId',
        'competitions': 'competitionId', 'matches': 'matchId', 'statistics': 'configurationHintId'}


def envelope(data, ok=True):
    return {'response': {'meta': {'status': 'success' if ok else 'error'}, 'data': data}}


def append(name, record):
    with open(os.path.join(folder, name), 'a') as f:
        f.write(json.dumps(record) + '\n')


def identity(path, doc):
    if path.endswith('/records'):
        return str(doc.get('competitorId', ''))
    if 'externalId' in doc:
        return str(doc['externalId'])
    return json.dumps(doc, sort_keys=True)


def show_records():
    with open(os.path.join(folder, 'records.json'), 'w') as f:
        json.dump({c: sorted(r.keys()) for c, r in state['records'].items()}, f)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, obj, status=200):
        body = obj if isinstance(obj, bytes) else json.dumps(obj).encode()
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self, method):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length)
        parts = urlsplit(self.path)
        path = parts.path
        for prefix in ('/v1/basketball/', '/'):
            if path.startswith(prefix):
                path = path[len(prefix):]
                break
        query = parse_qs(parts.query)
        state['count'] += 1
        ctype = self.headers.get('Content-Type') or ''
        record = {'method': method, 'path': path, 'query': parts.query}
        if ctype.startswith('multipart/form-data'):
            record['multipart'] = len(body)
            record['fileField'] = b'name="fileField"' in body
        else:
            record['body'] = body.decode('utf-8', 'replace')
        with open(os.path.join(folder, 'requests.jsonl'), 'a') as f:
            f.write(json.dumps(record) + '\n')
        hang = os.path.join(folder, 'hang.txt')
        if os.path.exists(hang):
            for what in open(hang).read().split('\n'):
                what = what.strip()
                verb, _, whole = what.partition(' ')
                if what and ((whole and verb == method and whole == path) or (not whole and what in path)):
                    time.sleep(3600)
                    return
        delay = os.path.join(folder, 'delay.txt')
        if os.path.exists(delay) and open(delay).read().strip() in path:
            time.sleep(1)
        drop = os.path.join(folder, 'drop-after.txt')
        if os.path.exists(drop) and state['count'] > int(open(drop).read().strip()):
            self.close_connection = True
            self.connection.close()
            return
        if query.get('ak', [''])[0] != key:
            self.answer(envelope({'description': 'Invalid API key'}, False))
            return
        segments = path.strip('/').split('/')
        if segments[0] == 'leagues' and len(segments) == 2:
            if method == 'PUT':
                doc = json.loads(body or b'{}')
                state['reference'] = doc.get('externalModificationReference', '')
                lost = os.path.join(folder, 'drop-answer.txt')
                if os.path.exists(lost) and open(lost).read().strip() == 'PUT ' + path:
                    os.remove(lost)
                    self.close_connection = True
                    self.connection.close()
                    return
                self.answer(envelope({'leagueId': segments[1]}))
            else:
                self.answer(envelope({'leagueName': 'Test League', 'leagueId': segments[1],
                                      'externalModificationReference': state['reference']}))
            return
        if method == 'POST':
            if segments[0] == 'upload':
                self.answer(envelope({'uploaded': True}))
                return
            kind = segments[-1]
            idkey = KEYS.get(kind, 'id')
            docs = json.loads(body)
            bulk = query.get('bulk', [''])[0] == '1'
            items = []
            for doc in (docs if bulk else [docs]):
                texts = [v for v in doc.values() if isinstance(v, str)]
                external = doc.get('externalId', '0')
                if any('REFUSE' in t for t in texts):
                    items.append({'error': '1', 'externalId': external,
                                  'description': 'Refused: ' + texts[1] if len(texts) > 1 else 'Refused'})
                    continue
                held = (path, identity(path, doc))
                if held in state['held']:
                    append('refused.jsonl', {'path': path, 'key': held[1]})
                    items.append({'error': '1', 'externalId': external,
                                  'description': 'Duplicate: ' + path + ' already holds ' + held[1]})
                    continue
                state['held'].add(held)
                append('stored.jsonl', {'path': path, 'key': held[1]})
                if kind in KEYS:
                    state['byid'][kind + '/' + str(state['next'])] = held
                if path.endswith('/records'):
                    state['records'].setdefault(segments[1], {})[held[1]] = doc
                    show_records()
                item = {idkey: state['next'], 'externalId': external}
                state['next'] += 1
                items.append(item)
            short = os.path.join(folder, 'short-answer.txt')
            if bulk and os.path.exists(short) and open(short).read().strip() in path:
                os.remove(short)
                items = items[1:]
            lost = os.path.join(folder, 'drop-answer.txt')
            if os.path.exists(lost) and not open(lost).read().startswith('PUT ') and open(lost).read().strip() in path:
                os.remove(lost)
                self.close_connection = True
                self.connection.close()
                return
            if not bulk and 'error' in items[0]:
                self.answer(envelope({'description': items[0]['description']}, False))
            else:
                self.answer(envelope(items if bulk else items[0]))
            return
        if method == 'PUT' and path.endswith('/records'):
            doc = json.loads(body or b'{}')
            records = state['records'].setdefault(segments[1], {})
            if isinstance(doc.get('records'), list):
                # the competition's whole list: what it does not name has left
                for held in list(records):
                    state['held'].discard((path, held))
                records.clear()
                for r in doc['records']:
                    records[identity(path, r)] = r
                    state['held'].add((path, identity(path, r)))
            elif 'competitorId' in doc:
                records[identity(path, doc)] = doc
                state['held'].add((path, identity(path, doc)))
            else:
                self.answer(envelope({'description': 'Nothing to change in ' + path}, False))
                return
            show_records()
            self.answer(envelope({}))
            return
        if method == 'DELETE' and path in state['byid']:
            held = state['byid'].pop(path)
            state['held'].discard(held)
            append('deleted.jsonl', {'path': held[0], 'key': held[1]})
        if method in ('PUT', 'DELETE'):
            self.answer(envelope({}))
            return
        name = os.path.join(folder, path.strip('/').replace('/', '_') + '.json')
        if os.path.exists(name):
            content = open(name, 'rb').read()
            if content.strip() == b'DROP':
                self.close_connection = True
                self.connection.close()
                return
            if content.strip() == b'NOTJSON':
                self.answer(b'<html>gateway trouble</html>')
                return
            self.answer(content)
        else:
            self.answer(envelope({'description': 'Not found: ' + path}, False))

    def do_GET(self):
        self.handle_any('GET')

    def do_POST(self):
        self.handle_any('POST')

    def do_PUT(self):
        self.handle_any('PUT')

    def do_DELETE(self):
        self.handle_any('DELETE')


ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
