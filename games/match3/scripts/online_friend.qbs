# Match-3 duel online, the friend (a 24-character nickname): joins with the code from the file
# and swipes across its board for the whole match while the creator does nothing, so it wins;
# asks for a replay, and wins at once when the creator leaves during the new match.
expect-active NicknamePanel
type NickNameText Bartholomew Gemcutter XL
click SaveNameButton
click OnlineButton
expect-active MultiplayerManiMenu 15
click JoinPartyButton
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 15
expect-active Game_play_screen 60
expect-text Player_1_NameText ^Ann$
expect-text CountDownText ^GO!$ 8
expect-hidden CountDownTimerObject 3
drag 86 1024 146 1024 0.08
wait 0.45
drag 269 1024 269 964 0.08
wait 0.45
drag 451 1024 511 1024 0.08
wait 0.45
drag 634 1024 634 964 0.08
wait 0.45
drag 177 933 237 933 0.08
wait 0.45
drag 360 933 360 873 0.08
wait 0.45
drag 543 933 603 933 0.08
wait 0.45
drag 86 933 86 873 0.08
wait 0.45
drag 269 841 329 841 0.08
wait 0.45
drag 451 841 451 781 0.08
wait 0.45
drag 634 841 634 781 0.08
wait 0.45
drag 177 841 177 781 0.08
wait 0.45
drag 360 750 420 750 0.08
wait 0.45
drag 543 750 543 690 0.08
wait 0.45
drag 86 750 146 750 0.08
wait 0.45
drag 269 750 269 690 0.08
wait 0.45
drag 451 658 511 658 0.08
wait 0.45
drag 634 658 634 598 0.08
wait 0.45
drag 177 658 237 658 0.08
wait 0.45
drag 360 658 360 598 0.08
wait 0.45
drag 543 567 603 567 0.08
wait 0.45
drag 86 567 86 507 0.08
wait 0.45
drag 269 567 329 567 0.08
wait 0.45
drag 451 567 451 507 0.08
wait 0.45
drag 634 475 634 415 0.08
wait 0.45
drag 177 475 177 415 0.08
wait 0.45
drag 360 475 420 475 0.08
wait 0.45
drag 543 475 543 415 0.08
wait 0.45
drag 86 384 146 384 0.08
wait 0.45
drag 269 384 329 384 0.08
wait 0.45
drag 451 384 511 384 0.08
wait 0.45
drag 634 384 634 324 0.08
wait 0.45
drag 177 1024 237 1024 0.08
wait 0.45
drag 360 1024 360 964 0.08
wait 0.45
drag 543 1024 603 1024 0.08
wait 0.45
drag 86 1024 86 964 0.08
wait 0.45
drag 269 933 329 933 0.08
wait 0.45
drag 451 933 451 873 0.08
wait 0.45
drag 634 933 634 873 0.08
wait 0.45
drag 177 933 177 873 0.08
wait 0.45
drag 360 841 420 841 0.08
wait 0.45
drag 543 841 543 781 0.08
wait 0.45
drag 86 841 146 841 0.08
wait 0.45
drag 269 841 269 781 0.08
wait 0.45
drag 451 750 511 750 0.08
wait 0.45
drag 634 750 634 690 0.08
wait 0.45
drag 177 750 237 750 0.08
wait 0.45
drag 360 750 360 690 0.08
wait 0.45
drag 543 658 603 658 0.08
wait 0.45
drag 86 658 86 598 0.08
wait 0.45
drag 269 658 329 658 0.08
wait 0.45
drag 451 658 451 598 0.08
wait 0.45
drag 634 567 634 507 0.08
wait 0.45
drag 177 567 177 507 0.08
wait 0.45
drag 360 567 420 567 0.08
wait 0.45
drag 543 567 543 507 0.08
wait 0.45
drag 86 475 146 475 0.08
wait 0.45
drag 269 475 269 415 0.08
wait 0.45
drag 451 475 511 475 0.08
wait 0.45
drag 634 475 634 415 0.08
wait 0.45
drag 177 384 237 384 0.08
wait 0.45
drag 360 384 420 384 0.08
wait 0.45
drag 543 384 603 384 0.08
wait 0.45
drag 86 384 146 384 0.08
wait 0.45
expect-active ResultsPanel 50
expect-active YouWinPanel
expect-text ResultsText "^Ann  [0-9]+\nBartholomew Gemcutter XL  [1-9][0-9]*$"
screenshot match3_online_friend.png
click ReplayButton
expect-active WaotingForReplayResponse 5
screenshot match3_online_waiting.png
expect-hidden ResultsPanel 15
expect-text GameTimeText ^40$ 15
expect-active YouWinPanel 30
expect-text ResultsText "^Your friend left the match.$"
screenshot match3_online_stayer.png
wait 2
expect-active YouWinPanel
quit
