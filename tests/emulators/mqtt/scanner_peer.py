#!/usr/bin/python3
"""Scanner-side WebRTC peer for the relay: answers "send_offer_sdp" over MQTT with aiortc.

Prints one line per event on stdout ("ready", "offer <mode> <type> <candidate types>",
"answered", "channel open",
"recv <size> <md5>", "sent <count> <bytes> <md5>", "state <name>", "closed") and takes
commands on stdin, one per line:
  send <count> <size> <seed>   random blocks of size bytes, one message each
  sendfile <path> <chunk>      a file's bytes in messages of chunk bytes
  text <words>                 one text message
  drop                         closes the peer connection without a goodbye
  pair                         prints "pair <local> <port> <remote> <port>", the ICE pair in use
  mode <mode>                  how later offers are answered
Answer modes: answer, error, notext, badsdp, silent, noice.
"""
import argparse
import asyncio
import hashlib
import json
import random
import re
import sys
import threading

import paho.mqtt.client as mqtt
from aiortc import RTCPeerConnection, RTCSessionDescription, VideoStreamTrack

MODES = ("answer", "error", "notext", "badsdp", "silent", "noice")


def say(*parts):
    print(*parts, flush=True)


class Peer:
    def __init__(self, loop, args):
        self.loop = loop
        self.args = args
        self.mode = args.mode
        self.pc = None
        self.channel = None
        self.offers = 0

    async def answer(self, offer_text):
        """The answer JSON text for one offer; the previous connection is dropped."""
        await self.close()
        offer = json.loads(offer_text)
        pc = RTCPeerConnection()
        self.pc = pc
        if self.args.video:
            pc.addTrack(VideoStreamTrack())

        @pc.on("datachannel")
        def on_datachannel(channel):
            self.channel = channel
            say("channel open", channel.label)

            @channel.on("close")
            def on_close():
                say("channel closed")

            @channel.on("message")
            def on_message(message):
                data = message.encode() if isinstance(message, str) else message
                say("recv", len(data), hashlib.md5(data).hexdigest())

        @pc.on("connectionstatechange")
        async def on_state():
            say("state", pc.connectionState)

        await pc.setRemoteDescription(RTCSessionDescription(offer["sdp"], offer["type"]))
        await pc.setLocalDescription(await pc.createAnswer())
        sdp = pc.localDescription.sdp
        if self.mode == "noice":
            # A password that is not ours and no candidates: every check fails.
            sdp = re.sub(r"a=candidate:.*\r\n", "", sdp)
            sdp = sdp.replace("a=end-of-candidates\r\n", "")
            sdp = re.sub(r"a=ice-pwd:\S+", "a=ice-pwd:" + "x" * 24, sdp)
        return json.dumps({"type": pc.localDescription.type, "sdp": sdp})

    async def close(self):
        if self.pc is not None:
            pc, self.pc, self.channel = self.pc, None, None
            await pc.close()
            say("closed")

    def send_blocks(self, count, size, seed):
        rng = random.Random(seed)
        digest = hashlib.md5()
        total = 0
        for _ in range(count):
            block = bytes(rng.getrandbits(8) for _ in range(size))
            digest.update(block)
            total += len(block)
            self.channel.send(block)
        say("sent", count, total, digest.hexdigest())

    def print_pair(self):
        """The candidate pair the relay nominated, as this side sends on it."""
        pair = None
        if self.pc is not None and self.pc.sctp is not None:
            connection = self.pc.sctp.transport.transport._connection
            pair = connection._nominated.get(1)
        if pair is None:
            say("pair none")
        else:
            say("pair", *pair.local_addr, *pair.remote_addr)

    def send_file(self, path, chunk):
        with open(path, "rb") as f:
            data = f.read()
        for i in range(0, len(data), chunk):
            self.channel.send(data[i:i + chunk])
        say("sent", (len(data) + chunk - 1) // chunk, len(data), hashlib.md5(data).hexdigest())

    async def command(self, line):
        words = line.split()
        if not words:
            return
        if words[0] == "send" and self.channel:
            self.send_blocks(int(words[1]), int(words[2]), int(words[3]))
        elif words[0] == "sendfile" and self.channel:
            self.send_file(words[1], int(words[2]))
        elif words[0] == "text" and self.channel:
            self.channel.send(" ".join(words[1:]))
            say("sent text")
        elif words[0] == "drop":
            await self.close()
        elif words[0] == "pair":
            self.print_pair()
        elif words[0] == "mode":
            self.mode = words[1]
            say("mode", self.mode)
        else:
            say("ignored", line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--sn", required=True)
    parser.add_argument("--code", required=True)
    parser.add_argument("--mode", choices=MODES, default="answer")
    parser.add_argument("--video", action="store_true")
    args = parser.parse_args()

    loop = asyncio.new_event_loop()
    peer = Peer(loop, args)
    client = mqtt.Client(client_id="scanner-peer-%s" % args.sn, protocol=mqtt.MQTTv311)
    subscription = "/control/module5g/%s/%s/+" % (args.sn, args.code)

    def on_connect(c, _userdata, _flags, rc):
        if rc != 0:
            say("connect failed", rc)
            sys.exit(1)
        c.subscribe(subscription, qos=1)

    def on_subscribe(_c, _userdata, _mid, _granted):
        say("ready")

    async def handle(topic, request):
        reply_topic = topic.replace("control", "controlResult")
        mode = peer.mode
        try:
            offer_sdp = json.loads(request["params"]["sdp"])["sdp"]
        except (KeyError, TypeError, ValueError):
            offer_sdp = ""
        types = sorted(set(re.findall(r"a=candidate:.* typ (\w+)", offer_sdp)))
        say("offer", mode, request["params"].get("type"), ",".join(types) or "none")
        if mode == "silent":
            return
        if mode == "error":
            reply = {"error": "scanner busy", "data": {}}
        elif mode == "notext":
            reply = {"error": "", "data": {"sdp": {"type": "answer"}}}
        elif mode == "badsdp":
            reply = {"error": "", "data": {"sdp": "{\"type\": \"answer\", \"sdp\": \"v=garbage\"}"}}
        else:
            try:
                reply = {"error": "", "data": {"sdp": await peer.answer(request["params"]["sdp"])}}
            except Exception as e:  # the relay sees the failure as an error text
                reply = {"error": "answer failed: %s" % e, "data": {}}
        client.publish(reply_topic, json.dumps(reply), qos=1)
        say("answered", mode)

    def on_message(_c, _userdata, message):
        try:
            request = json.loads(message.payload)
        except ValueError:
            return
        if request.get("action") != "send_offer_sdp":
            return
        asyncio.run_coroutine_threadsafe(handle(message.topic, request), loop)

    client.on_connect = on_connect
    client.on_subscribe = on_subscribe
    client.on_message = on_message
    client.connect("127.0.0.1", args.port, keepalive=30)
    client.loop_start()

    def read_commands():
        for line in sys.stdin:
            asyncio.run_coroutine_threadsafe(peer.command(line.strip()), loop)
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=read_commands, daemon=True).start()
    loop.run_forever()
    client.loop_stop()


if __name__ == "__main__":
    main()
