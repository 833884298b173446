#!/usr/bin/python3
"""Scanner stand-in for the relay's MQTT control channel.

Subscribes "/control/module5g/<sn>/<code>/+" and answers each request on the matching
"controlResult" topic as the scripted mode says. Prints "ready" once subscribed and one
line "request <topic> <json>" per request it receives.
"""
import argparse
import json
import sys

import paho.mqtt.client as mqtt

MODES = ("reply", "error", "notjson", "badtypes", "twice", "silent", "big", "othertopic", "echo")


def answers(mode, request):
    """The payloads to publish for one request, as (topic suffix, bytes) pairs."""
    if mode == "reply":
        return [b'{"error": "", "data": {"sdp": "answer-sdp", "n": 1}}']
    if mode == "echo":
        return [json.dumps({"error": "", "data": {"echo": request}}).encode()]
    if mode == "error":
        return [b'{"error": "device busy", "data": {"retry": 3}}']
    if mode == "notjson":
        return [b"this is not json"]
    if mode == "badtypes":
        return [b'{"error": 5, "data": "text"}']
    if mode == "twice":
        return [b'{"error": "", "data": {"which": "first"}}',
                b'{"error": "", "data": {"which": "second"}}']
    if mode == "big":
        return [json.dumps({"error": "", "data": {"blob": "x" * (1024 * 1024)}}).encode()]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--sn", required=True)
    parser.add_argument("--code", required=True)
    parser.add_argument("--mode", choices=MODES, default="reply")
    args = parser.parse_args()

    subscription = "/control/module5g/%s/%s/+" % (args.sn, args.code)
    client = mqtt.Client(client_id="scanner-standin", protocol=mqtt.MQTTv311)

    def on_connect(c, _userdata, _flags, rc):
        if rc != 0:
            print("connect failed %d" % rc, flush=True)
            sys.exit(1)
        c.subscribe(subscription, qos=1)

    def on_subscribe(_c, _userdata, _mid, _granted):
        print("ready", flush=True)

    def on_message(c, _userdata, message):
        try:
            request = json.loads(message.payload)
        except ValueError:
            request = None
        print("request %s %s" % (message.topic, json.dumps(request)), flush=True)
        reply_topic = message.topic.replace("control", "controlResult")
        if args.mode == "othertopic":
            c.publish(reply_topic + "x", b'{"error": "", "data": {"wrong": true}}', qos=1)
            return
        for payload in answers(args.mode, request):
            c.publish(reply_topic, payload, qos=1)

    client.on_connect = on_connect
    client.on_subscribe = on_subscribe
    client.on_message = on_message
    client.connect("127.0.0.1", args.port, keepalive=30)
    client.loop_forever()


if __name__ == "__main__":
    main()
