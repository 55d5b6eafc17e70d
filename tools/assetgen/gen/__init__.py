"""Shared drawing, packing, skeleton, audio and text helpers of the asset generator."""
