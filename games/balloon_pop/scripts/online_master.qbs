# Balloon pop online, the party creator's side (player 1); online_friend.qbs is the other side.
# The party code goes to the friend through party_code.txt in the working directory. Nobody taps,
# so the match is a draw on both devices; then a rematch, which the friend accepts.

expect-active NicknamePanel
type NickNameText Ann
click SaveNameButton

click OnlineButton
expect-active MultiplayerManiMenu 20
click CreatePartyButton
expect-active GenerateCodePanel 20
expect-text PartyNametext ^[A-Z0-9]{6}$
save-text PartyNametext party_code.txt

# The friend joins; after the 20-second party countdown the match counts down from 4.
expect-active CountDownpanel 120
expect-active CountDownTimerObject 40
expect-hidden main_menu_screen 0
expect-text Player_1NameLabel ^Ann$ 0
expect-text Player_2NameLabel ^Bob$ 0
expect-text time_txt ^29$ 10
expect-text time_txt ^0$ 40

expect-active level_Draw_dialogue 10
click DrawReplayButton
expect-active WaotingForReplayResponse 0

# Accepted: a new match starts with both scores at "0".
expect-hidden WaotingForReplayResponse 60
expect-active CountDownTimerObject 10
expect-text user_score_txt ^0$ 0
expect-text opponent_socre_txt ^0$ 0
expect-hidden level_Draw_dialogue 0
expect-text time_txt ^29$ 10
# The friend waits for the same tick: stay until it has left this device.
wait 2
quit
